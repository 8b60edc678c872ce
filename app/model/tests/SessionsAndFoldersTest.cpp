/*
 * Checks how a document session marks saved and autosaved changes, and where the app's data
 * folders lie. The session tests commit a known number of steps and compare the session's marks
 * with that count. The folder tests put a DataHome in place before they ask for a folder, because
 * AppFolders answers through static calls and creates folders on disk as it is read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/model/AppFolders.h"
#include "app/model/DocSession.h"
#include "app/model/tests/ModelTestSupport.h"
#include "engine/document/tests/DocumentTestSupport.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<LumatelDocument> documentWithChanges(int changes) {
  auto doc = std::make_shared<LumatelDocument>(64, 64, 72, OmbrelColor::white);
  for (int i = 0; i < changes; ++i) doc->commit("Step");
  return doc;
}

TEST(DocSessionTest, ChangeCountsAtCreation) {
  struct Case {
    int changes;
    bool dirty;
    std::int64_t savedChange;
  };
  // A session that starts dirty gets the saved mark -1, which no change count can equal. The last
  // case needs this: with a mark of 0, a document without commits would look saved.
  for (const Case& c : {Case{5, false, 5}, Case{5, true, -1}, Case{0, true, -1}}) {
    SCOPED_TRACE(std::to_string(c.changes) + (c.dirty ? " changes, dirty" : " changes"));
    const DocSession session(documentWithChanges(c.changes), "Holiday", std::nullopt,
                             Uuid::random(), c.dirty);
    EXPECT_EQ(session.savedChange, c.savedChange);
    EXPECT_EQ(session.autosavedChange, c.changes);
    EXPECT_EQ(session.isDirty(), c.dirty);
    EXPECT_EQ(session.zoom, 1);
    EXPECT_EQ(session.pan, PointF{});
    EXPECT_TRUE(session.needsFit);
    EXPECT_EQ(session.fileURL, std::nullopt);
  }
}

// The change count only grows, so going back to the saved state still counts as a change.
TEST(DocSessionTest, AnUndoOrARedoAfterASaveLeavesTheSessionChanged) {
  DocSession session(documentWithChanges(2), "Holiday", fs::path("/pictures/holiday.lumatel"));
  LumatelDocument& doc = *session.doc();
  EXPECT_FALSE(session.isDirty());
  doc.undo();
  EXPECT_TRUE(session.isDirty());
  // Takes the undone state as the saved one, so the redo is measured from an unchanged session.
  // Without this the last check would pass on the change the undo left.
  session.savedChange = doc.changeCount();
  doc.redo();
  EXPECT_TRUE(session.isDirty());
}

TEST(DocSessionTest, TheFirstAutosaveCheckNeverFindsANewSessionTooRecent) {
  const DocSession session(documentWithChanges(0), "Holiday", std::nullopt);
  // The subtraction comes before the cast to seconds, so the distant past must be near enough for
  // the difference not to overflow and turn negative.
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now() - session.lastAutosave);
  EXPECT_GT(since.count(), 50LL * 365 * 24 * 3600);
  EXPECT_EQ(session.lastAutosave, DocSession::kDistantPast);
}

TEST(DocSessionTest, EveryRenameIsAnnounced) {
  DocSession session(documentWithChanges(0), "Untitled", std::nullopt);
  std::vector<std::string> seen;
  // Reads the name inside the slot, so the test also shows that the new name is in place when the
  // signal goes out.
  QObject::connect(&session, &DocSession::nameChanged, [&] { seen.push_back(session.name()); });
  session.setName("Holiday");
  session.setName("Holiday");
  EXPECT_EQ(seen, (std::vector<std::string>{"Holiday", "Holiday"}));
}

TEST(AppFoldersTest, BaseAndAutosaveInTheUsersDataFolder) {
  DataHome home;
  const fs::path base = home.path() / "Lumatel";
  EXPECT_FALSE(fs::exists(base));
  EXPECT_EQ(AppFolders::base(), base);
  EXPECT_TRUE(fs::is_directory(base));
  EXPECT_EQ(AppFolders::base(), base);  // a second read changes nothing
  EXPECT_EQ(AppFolders::autosave(), base / "Autosave");
  EXPECT_TRUE(fs::is_directory(base / "Autosave"));
}

TEST(AppFoldersTest, AnOverrideIsReturnedAsItIsAndCreatedOnlyForAutosave) {
  DataHome home;
  const fs::path override = home.path() / "selftest" / "base";
  AppFolders::setBaseOverride(override);
  EXPECT_EQ(AppFolders::base(), override);
  EXPECT_FALSE(fs::exists(override));
  EXPECT_EQ(AppFolders::autosave(), override / "Autosave");
  EXPECT_TRUE(fs::is_directory(override / "Autosave"));
  EXPECT_FALSE(fs::exists(home.path() / "Lumatel"));
  // The check above has to come first: reading base() without an override creates the Lumatel
  // folder.
  AppFolders::setBaseOverride(std::nullopt);
  EXPECT_EQ(AppFolders::base(), home.path() / "Lumatel");
}

TEST(AppFoldersTest, AFileInTheWayIsNoFailure) {
  DataHome home;
  fs::create_directories(home.path() / "Lumatel");
  // An empty file takes the name the folder needs. The path is still returned, and the file is
  // neither replaced nor removed.
  QFile blocker(QString::fromStdString((home.path() / "Lumatel" / "Autosave").string()));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(AppFolders::autosave(), home.path() / "Lumatel" / "Autosave");
  EXPECT_TRUE(fs::is_regular_file(home.path() / "Lumatel" / "Autosave"));
}

}  // namespace
}  // namespace lumatel
