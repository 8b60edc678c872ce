// A save over an existing file by a process that is killed part way leaves the old file or the
// new one, never a mix: the test binary starts itself as the saving child and kills it at
// moments spread over its saves.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <cstdlib>

#include "app/model/tests/KilledWriterHarness.h"
#include "app/model/tests/SaveTestSupport.h"

namespace lumatel {
namespace {

constexpr const char* kTargetVariable = "LUMATEL_TEST_SAVING_CHILD_TARGET";
constexpr const char* kChildTest = "SaveCrashTest.SavingChild";

// Run only as the child (the target in its environment): saves the two pictures over the one
// file in turn through the model, and says so on stdout after each, until it is killed.
TEST(SaveCrashTest, SavingChild) {
  const char* target = std::getenv(kTargetVariable);
  if (target == nullptr) GTEST_SKIP() << "runs only as the killed child";
  // Its settings and recovery folder lie beside the target, in the test's folder.
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  UserDefaults::useFile(QString::fromStdString((folder / "child.conf").string()));
  AppFolders::setBaseOverride(folder / "base");
  LumatelModel model(false);
  DocSession first(noisePicture(0), "First", std::nullopt);
  DocSession second(noisePicture(1), "Second", std::nullopt);
  for (int round = 0;; ++round) {
    if (!model.write(round % 2 == 0 ? first : second, target)) std::abort();
    sayWritten();
  }
}

TEST(SaveCrashTest, AKilledSaveLeavesTheOldFileOrTheNewOne) {
  if (std::getenv(kTargetVariable) != nullptr) GTEST_SKIP() << "the child starts no children";
  QTemporaryDir folder;
  const std::filesystem::path target =
      std::filesystem::path(folder.path().toStdString()) / "picture.lumatel";
  const std::uint64_t fingerprints[2] = {pixelsOf(*noisePicture(0)), pixelsOf(*noisePicture(1))};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kTargetVariable, QString::fromStdString(target.string()));

  // Every child's first save replaces what the one before it left.
  killWriters(kChildTest, environment, 16, [&](int kill) {
    std::uint64_t found = 0;
    ASSERT_NO_THROW(found = pixelsOf(*reopened(target))) << "kill " << kill;
    EXPECT_TRUE(found == fingerprints[0] || found == fingerprints[1]) << "kill " << kill;
  });
}

}  // namespace
}  // namespace lumatel
