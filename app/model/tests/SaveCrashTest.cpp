// A save over an existing file by a process that is killed part way leaves the old file or the
// new one, never a mix: the test binary starts itself as the saving child and kills it at
// moments spread over its saves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <thread>

#include "app/model/tests/SaveTestSupport.h"
#include "engine/core/SeededRandom.h"

namespace lumatel {
namespace {

constexpr const char* kTargetVariable = "LUMATEL_TEST_SAVING_CHILD_TARGET";
constexpr const char* kChildTest = "SaveCrashTest.SavingChild";

// One of the two pictures the child saves in turn: noise that does not compress, so that a
// save lasts long enough to be cut.
std::shared_ptr<LumatelDocument> pictureNumber(int which) {
  RGBABuffer image(1024, 768);
  SeededRandom random(static_cast<std::uint64_t>(which + 11));
  std::uint8_t* pixel = image.data();
  for (std::int64_t i = 0; i < image.width() * image.height(); ++i, pixel += 4) {
    const auto value = static_cast<std::uint8_t>(random.next() >> 56);
    pixel[0] = pixel[1] = pixel[2] = value;
    pixel[3] = 255;
  }
  return std::make_shared<LumatelDocument>(image, 72, which == 0 ? "First" : "Second");
}

// The pixels only: each process gives the pictures' layers identifiers of its own.
std::uint64_t pixelsOf(const LumatelDocument& document) {
  return document.layers().at(0).pixels->fingerprint();
}

// Run only as the child (the target in its environment): saves the two pictures over the one
// file in turn through the model, and says so on stdout after each, until it is killed.
TEST(SaveCrashTest, SavingChild) {
  const char* target = std::getenv(kTargetVariable);
  if (target == nullptr) GTEST_SKIP() << "runs only as the killed child";
  // Its settings and recovery folder lie beside the target, which the test removes.
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  UserDefaults::useFile(QString::fromStdString((folder / "child.conf").string()));
  AppFolders::setBaseOverride(folder / "base");
  LumatelModel model(false);
  DocSession first(pictureNumber(0), "First", std::nullopt);
  DocSession second(pictureNumber(1), "Second", std::nullopt);
  for (int round = 0;; ++round) {
    if (!model.write(round % 2 == 0 ? first : second, target)) std::abort();
    std::printf("saved\n");
    std::fflush(stdout);
  }
}

TEST(SaveCrashTest, AKilledSaveLeavesTheOldFileOrTheNewOne) {
  if (std::getenv(kTargetVariable) != nullptr) GTEST_SKIP() << "the child starts no children";
  QTemporaryDir folder;
  const std::filesystem::path target =
      std::filesystem::path(folder.path().toStdString()) / "picture.lumatel";
  const std::uint64_t fingerprints[2] = {pixelsOf(*pictureNumber(0)), pixelsOf(*pictureNumber(1))};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("GTEST_TOTAL_SHARDS");
  environment.remove("GTEST_SHARD_INDEX");
  environment.insert(kTargetVariable, QString::fromStdString(target.string()));

  // The time of one save, from the first child, spreads the kills over two saves.
  qint64 saveMilliseconds = 0;
  constexpr int kKills = 16;
  for (int kill = 0; kill < kKills; ++kill) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1").arg(kChildTest)});
    ASSERT_TRUE(child.waitForStarted(10'000));
    // The first save of every child only replaces what an earlier one left.
    ASSERT_TRUE(child.waitForReadyRead(60'000)) << "the child saved nothing";
    if (kill == 0) {
      QElapsedTimer timer;
      timer.start();
      QByteArray said = child.readAll();
      while (said.count("saved\n") < 3) {
        ASSERT_TRUE(child.waitForReadyRead(60'000));
        said += child.readAll();
      }
      saveMilliseconds = std::max<qint64>(1, timer.elapsed() / 2);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(saveMilliseconds * 2000 * kill / kKills));
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10'000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child ended by itself";

    std::uint64_t found = 0;
    ASSERT_NO_THROW(found = pixelsOf(*reopened(target))) << "kill " << kill;
    ASSERT_TRUE(found == fingerprints[0] || found == fingerprints[1]) << "kill " << kill;
  }
}

}  // namespace
}  // namespace lumatel
