// A process killed while it writes recovery copies leaves a copy that opens: the test binary
// starts itself as the writer and kills it at moments spread over its writes.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <cstdlib>

#include "app/model/LumatelModel.h"
#include "app/model/Recovery.h"
#include "app/model/tests/KilledWriterHarness.h"
#include "app/model/tests/RecoveryTestSupport.h"
#include "engine/io/LumatelFile.h"

namespace lumatel {
namespace {

constexpr const char* kFolderVariable = "LUMATEL_TEST_RECOVERY_WRITER_FOLDER";
constexpr const char* kIdVariable = "LUMATEL_TEST_RECOVERY_WRITER_ID";
constexpr const char* kWriterTest = "RecoveryCrashTest.WriterChild";

// Run only as the writer (the flag in its environment): copies the two pictures under one
// identifier in turn, synchronously, and says so on stdout after each, until it is killed.
TEST(RecoveryCrashTest, WriterChild) {
  const char* folder = std::getenv(kFolderVariable);
  const char* id = std::getenv(kIdVariable);
  if (folder == nullptr || id == nullptr) GTEST_SKIP() << "runs only as the killed writer";
  AppFolders::setBaseOverride(std::filesystem::path(folder));
  const Uuid sessionID = *Uuid::parse(id);
  DocSession first(noisePicture(0), "First", std::nullopt, sessionID);
  DocSession second(noisePicture(1), "Second", std::nullopt, sessionID);
  for (int round = 0;; ++round) {
    Recovery::write(round % 2 == 0 ? first : second, true);
    sayWritten();
  }
}

TEST(RecoveryCrashTest, AKilledWriterLeavesACopyThatOpensAndIsNeverLost) {
  if (std::getenv(kFolderVariable) != nullptr) GTEST_SKIP() << "the writer does not start writers";
  RecoveryFolder folder;
  const Uuid id = Uuid::random();
  const std::uint64_t fingerprints[2] = {pixelsOf(*noisePicture(0)), pixelsOf(*noisePicture(1))};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kFolderVariable, folder.base.path());
  environment.insert(kIdVariable, QString::fromStdString(id.string()));

  killWriters(kWriterTest, environment, 20, [&](int kill) {
    const std::string copy = textOf(Recovery::fileURL(id));
    ASSERT_FALSE(copy.empty()) << "kill " << kill << ": the copy was lost";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
    const std::uint64_t found = pixelsOf(*LumatelFile::decode(bytes));
    EXPECT_TRUE(found == fingerprints[0] || found == fingerprints[1]) << "kill " << kill;
    EXPECT_NO_THROW(Recovery::Info::decode(textOf(Recovery::infoURL(id)))) << "kill " << kill;
    const std::vector<Recovery::Item> items = Recovery::pending();
    ASSERT_EQ(items.size(), 1u) << "kill " << kill;
    EXPECT_EQ(items[0].id, id);
    EXPECT_TRUE(items[0].info.name == "First" || items[0].info.name == "Second");
  });
  if (HasFatalFailure()) return;

  // The next launch offers the copy and opens it.
  const std::string copy = textOf(Recovery::fileURL(id));
  const std::uint64_t last =
      LumatelFile::decode(
          std::span(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size()))
          ->fingerprint();
  LumatelModel model(false);
  model.startAutosave();
  ASSERT_TRUE(model.sheet().has_value());
  EXPECT_EQ(model.sheet()->kind, Sheet::Kind::recovery);
  const std::vector<Recovery::Item> items = Recovery::pending();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Recovery::restore(items[0])->doc()->fingerprint(), last);
  // What killed writes left behind went at the start.
  for (const std::string& name : folder.names()) {
    EXPECT_TRUE(name == id.string() + ".lumatel" || name == id.string() + ".json" ||
                name == id.string() + ".lock")
        << name;
  }
}

}  // namespace
}  // namespace lumatel
