/*
 * Checks that a self-test run works on its own copy of the settings and its own folder, and leaves
 * the user's file as it was. The fixture puts a store on a temporary file in place of the standard
 * one, seeds it and puts the old store back afterwards. runLooking() runs one group that records
 * what it sees and then overwrites the settings, so that a leak would show in the file. The tests
 * cover a normal run, a run that can't make its temporary folder, and a run killed halfway in a
 * child process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/QaZoom.h"
#include "app/kit/QaroThemes.h"
#include "app/model/AppFolders.h"
#include "app/model/LumatelModel.h"
#include "app/model/Prefs.h"
#include "app/selftest/LumatelSelfTest.h"
#include "app/selftest/RunIsolation.h"
#include "app/selftest/tests/SelfTestTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Group;

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's settings before a run: three of the six kept keys, and one key the run does not
// keep.
void seedUserSettings(UserDefaults& user) {
  user.setString(QaroThemes::key, "rose-gold");
  user.setNumber(QaZoom::key, 1.15);
  user.setString(LumatelModel::kToolKey, "lasso");
  user.setString("qaro.lt.recent", "[]");
}

// Every kept key written with a value of its own.
void writeEveryKeptKey() {
  UserDefaults& store = UserDefaults::standard();
  store.setString(QaroThemes::key, "midnight-black");
  store.setNumber(QaZoom::key, 0.85);
  store.setData(Prefs::key, "{}");
  store.setData(LumatelModel::kBrushesKey, "{}");
  store.setData(LumatelModel::kRetouchKey, "{}");
  store.remove(LumatelModel::kToolKey);
  store.setString("qaro.lt.recent", "[\"x\"]");
}

// What a group sees of its surroundings.
struct Inside {
  std::optional<std::filesystem::path> base;
  bool baseExists = false;
  std::optional<QString> theme;
  double zoom = 0;
  std::optional<QString> tool;
  // These two start as true, the opposite of what the test expects, so a group that never ran
  // can't pass for one that found the keys absent.
  bool hasPrefs = true;
  bool hasRecent = true;
};

class RunIsolationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The exchange must come before the seeding, or the seeds would go into the store that was
    // standard before the test.
    previous_ = UserDefaults::exchangeStandard(std::make_unique<UserDefaults>(userFile()));
    seedUserSettings(UserDefaults::standard());
  }
  void TearDown() override { UserDefaults::exchangeStandard(std::move(previous_)); }
  QString userFile() const { return home.filePath("Lumatel.conf"); }

  Inside runLooking() {
    Inside inside;
    const std::vector<Group> groups{
        {"Looks around", [&inside](STest& t) {
           inside.base = AppFolders::baseOverride();
           // With an error code, is_directory() returns false for a missing folder or a failed
           // lookup instead of throwing.
           std::error_code error;
           inside.baseExists = inside.base && std::filesystem::is_directory(*inside.base, error);
           const UserDefaults& store = UserDefaults::standard();
           inside.theme = store.string(QaroThemes::key);
           inside.zoom = store.number(QaZoom::key);
           inside.tool = store.string(LumatelModel::kToolKey);
           inside.hasPrefs = store.contains(Prefs::key);
           inside.hasRecent = store.contains("qaro.lt.recent");
           // Comes after all the reads, or they would see these values instead of the ones the run
           // started with.
           writeEveryKeptKey();
           t.check(true, "looked");
         }}};
    EXPECT_EQ(selftest_testing::runCaptured(groups).status, 0);
    return inside;
  }

  QTemporaryDir home;

 private:
  std::unique_ptr<UserDefaults> previous_;
};

TEST_F(RunIsolationTest, GroupsStartFromTheUsersValuesAndTheUsersFileIsNeverWritten) {
  const QByteArray before = bytesOf(userFile());
  const Inside inside = runLooking();

  ASSERT_TRUE(inside.base);
  EXPECT_TRUE(inside.baseExists);
  const std::string name = inside.base->filename().string();
  const std::string prefix = "qaro-lumatel-selftest-";
  // The prefix is tested before substr() cuts it off. Turning the parsed id back into text and
  // comparing also rejects names that parse but aren't written in the standard form.
  const std::optional<Uuid> id =
      name.starts_with(prefix) ? Uuid::parse(name.substr(prefix.size())) : std::nullopt;
  EXPECT_TRUE(id && prefix + id->string() == name) << name;
  EXPECT_TRUE(inside.base->is_absolute());
  std::error_code error;
  // Compares the folders themselves and not their paths, so a temporary path that goes through a
  // symbolic link still matches.
  EXPECT_TRUE(std::filesystem::equivalent(inside.base->parent_path(),
                                          std::filesystem::temp_directory_path(), error));
  // Seeded keys come in, absent ones stay absent, and keys the run does not keep start unset.
  EXPECT_EQ(inside.theme, QString("rose-gold"));
  EXPECT_EQ(inside.zoom, 1.15);
  EXPECT_EQ(inside.tool, QString("lasso"));
  EXPECT_FALSE(inside.hasPrefs);
  EXPECT_FALSE(inside.hasRecent);

  EXPECT_EQ(bytesOf(userFile()), before);
  // Once the run is over its folder must be gone, the override cleared and the user's store
  // standard again.
  EXPECT_FALSE(std::filesystem::exists(*inside.base, error));
  EXPECT_FALSE(AppFolders::baseOverride());
  const UserDefaults& user = UserDefaults::standard();
  EXPECT_EQ(user.string(QaroThemes::key), QString("rose-gold"));
  EXPECT_EQ(user.string(LumatelModel::kToolKey), QString("lasso"));
  EXPECT_FALSE(user.contains(Prefs::key));
  EXPECT_EQ(user.string("qaro.lt.recent"), QString("[]"));
}

TEST_F(RunIsolationTest, WithoutATemporaryFolderTheRunsSettingsLiveInMemory) {
  // A temporary folder below a plain file can never be made.
  QFile blocker(home.filePath("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QByteArray saved = qgetenv("TMPDIR");
  // qgetenv() gives an empty value both for an unset variable and for an empty one, so this flag
  // is needed to put the right state back.
  const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(home.filePath("not-a-folder/tmp")));
  const QByteArray before = bytesOf(userFile());
  // Taken after the blocking file was made, so the later comparison shows just what the run itself
  // left behind.
  const QStringList entriesBefore =
      QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

  const Inside inside = runLooking();
  // Restored before the assertions, because a failed ASSERT leaves the test at once and later
  // tests would inherit the unusable TMPDIR.
  if (hadTmpdir) {
    qputenv("TMPDIR", saved);
  } else {
    qunsetenv("TMPDIR");
  }

  ASSERT_TRUE(inside.base);
  EXPECT_FALSE(inside.baseExists);
  EXPECT_EQ(QFile::decodeName(inside.base->parent_path().c_str()),
            home.filePath("not-a-folder/tmp"));
  EXPECT_EQ(inside.theme, QString("rose-gold"));
  EXPECT_EQ(bytesOf(userFile()), before);
  EXPECT_EQ(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entriesBefore);
  EXPECT_FALSE(AppFolders::baseOverride());
  EXPECT_EQ(UserDefaults::standard().string(QaroThemes::key), QString("rose-gold"));
}

// The child's part: a run whose group changes every kept key and is then killed.
TEST(RunIsolationChild, KilledRun) {
  SELFTEST_CHILD_ONLY("killed run");
  // The child is a separate process and doesn't share the fixture's store, so the path of the
  // user's file comes through the environment.
  UserDefaults::useFile(qEnvironmentVariable("LUMATEL_SELFTEST_USER_FILE"));
  const std::vector<Group> groups{{"Killed", [](STest& t) {
                                     writeEveryKeptKey();
                                     t.check(true, "wrote every key");
                                     // SIGKILL can't be caught, so no destructor or other clean-up
                                     // gets to run after it.
                                     std::raise(SIGKILL);
                                   }}};
  LumatelSelfTest::run(groups);
}

TEST_F(RunIsolationTest, AKilledRunLeavesTheUsersFileByteForByte) {
  const QByteArray before = bytesOf(userFile());
  // Two failed reads would compare as equal, so the file must hold something before the run.
  ASSERT_FALSE(before.isEmpty());
  QProcessEnvironment extra;
  extra.insert("LUMATEL_SELFTEST_USER_FILE", userFile());
  // What the killed run leaves behind lands inside the fixture's folder and is deleted with it.
  ASSERT_TRUE(QDir(home.path()).mkpath("tmp"));
  extra.insert("TMPDIR", home.filePath("tmp"));
  const selftest_testing::ChildRun child =
      selftest_testing::runChild("RunIsolationChild.KilledRun", "killed run", extra);
  EXPECT_TRUE(child.crashed);
  // Shows that the group had already changed the settings when it was killed; without this the
  // unchanged file would prove nothing.
  EXPECT_TRUE(selftest_testing::inOrder(child.lines, {"PASS  wrote every key"}))
      << ::testing::PrintToString(child.lines);
  EXPECT_EQ(bytesOf(userFile()), before);
}

}  // namespace
}  // namespace lumatel
