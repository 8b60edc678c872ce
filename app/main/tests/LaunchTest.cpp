#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/main/Launch.h"

namespace lumatel {
namespace {

using Mode = Launch::Mode;

TEST(LaunchTest, ReadsTheTwoSwitchesFromTheWholeArgumentList) {
  struct Case {
    std::vector<std::string> args;
    Launch expected;
  };
  const Case cases[] = {
      {{"lumatel"}, {}},
      {{}, {}},
      {{"lumatel", "photo.jpg"}, {}},
      {{"lumatel", "--selftest"}, {Mode::selfTest, ""}},
      {{"lumatel", "--selftest", "--sabotage", "--images", "photos"}, {Mode::selfTest, ""}},
      // Index 0 counts like any other element.
      {{"--selftest"}, {Mode::selfTest, ""}},
      {{"--snapshots", "shots"}, {Mode::snapshots, "shots"}},
      // The self-test wins wherever it stands.
      {{"lumatel", "--snapshots", "shots", "--selftest"}, {Mode::selfTest, ""}},
      {{"lumatel", "--snapshots", "shots"}, {Mode::snapshots, "shots"}},
      {{"lumatel", "--snapshots", "A", "--snapshots", "B"}, {Mode::snapshots, "A"}},
      // Whatever follows is the folder, a switch or nothing at all.
      {{"lumatel", "--snapshots", "--sabotage"}, {Mode::snapshots, "--sabotage"}},
      {{"lumatel", "--snapshots", "--snapshots"}, {Mode::snapshots, "--snapshots"}},
      {{"lumatel", "--snapshots", ""}, {Mode::snapshots, ""}},
      {{"lumatel", "--snapshots", "../my shots"}, {Mode::snapshots, "../my shots"}},
      // A trailing switch is ignored, and so is every later one after the first.
      {{"lumatel", "--snapshots"}, {}},
      {{"lumatel", "photo.jpg", "--snapshots"}, {}},
      // Elements are compared whole and case-sensitively.
      {{"lumatel", "--SelfTest"}, {}},
      {{"lumatel", "--selftest=1"}, {}},
      {{"lumatel", "-selftest"}, {}},
      {{"lumatel", " --selftest"}, {}},
      {{"lumatel", "--Snapshots", "shots"}, {}},
      {{"lumatel", "--snapshots=shots"}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    SCOPED_TRACE(shown);
    const Launch launch = parseLaunch(c.args);
    EXPECT_EQ(launch.mode, c.expected.mode);
    EXPECT_EQ(launch.snapshotFolder, c.expected.snapshotFolder);
  }
  const char* argv[] = {"lumatel", "--snapshots", "out", nullptr};
  EXPECT_EQ(parseLaunch(3, argv), (Launch{Mode::snapshots, "out"}));
}

// The executable is built beside the tests unless the build leaves the application out.
#ifdef LUMATEL_EXECUTABLE
const QString kExecutable = QStringLiteral(LUMATEL_EXECUTABLE);
#else
const QString kExecutable;
#endif

#define SKIP_WITHOUT_EXECUTABLE()                                                  \
  if (kExecutable.isEmpty()) {                                                     \
    GTEST_SKIP() << "the lumatel executable is not built (LUMATEL_BUILD_APP=OFF)"; \
  }

// The executable run with `args` in an environment without a display.
struct ProcessRun {
  int status = -1;
  bool crashed = false;
  QString out, err;
};
ProcessRun runWithoutDisplay(const QStringList& args, const QString& display = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(name);
  }
  if (!display.isEmpty()) environment.insert("DISPLAY", display);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(kExecutable, args);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Each mode is a whole run of the self-test or of the screenshots: a test for each, so that
// they share the work between the suite's shards.
struct ModeRun {
  QStringList args;  // "SHOTS" stands for a folder of the test's own
  bool selfTest;
};

class LaunchModeTest : public ::testing::TestWithParam<ModeRun> {};

TEST_P(LaunchModeTest, TheCommandLineModesRunWithoutADisplay) {
  SKIP_WITHOUT_EXECUTABLE();
  QTemporaryDir folder;
  QStringList args = GetParam().args;
  args.replaceInStrings("SHOTS", folder.filePath("shots"));
  SCOPED_TRACE(args.join(' ').toStdString());
  const ProcessRun run = runWithoutDisplay(args);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 0);
  if (GetParam().selfTest) {
    EXPECT_TRUE(run.out.startsWith("Lumatel self-test")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\nRESULT: ALL ")) << run.out.toStdString();
  } else {
    EXPECT_TRUE(run.out.contains("\nSnapshots: 16 written to " + folder.filePath("shots")))
        << run.out.toStdString();
  }
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(LaunchProcessTest, LaunchModeTest,
                         ::testing::Values(ModeRun{{"--selftest"}, true},
                                           ModeRun{{"--snapshots", "SHOTS"}, false},
                                           ModeRun{{"--snapshots", "SHOTS", "--selftest"}, true}));

TEST(LaunchProcessTest, AWindowWithoutADisplaySaysSoOnOneLineAndEndsWithStatusOne) {
  SKIP_WITHOUT_EXECUTABLE();
  struct Case {
    const char* name;
    QStringList args;
    QString display;
  };
  const Case cases[] = {
      {"no arguments", {}, {}},
      {"a trailing --snapshots", {"--snapshots"}, {}},
      {"a display that is not there", {}, QStringLiteral(":97531")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRun run = runWithoutDisplay(c.args, c.display);
    EXPECT_FALSE(run.crashed) << "never through Qt's abort";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.endsWith('\n'));
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--selftest")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--snapshots")) << run.err.toStdString();
  }
}

}  // namespace
}  // namespace lumatel
