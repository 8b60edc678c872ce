/*
 * Runs the recovery store against real files in a folder set up for each test. A session's
 * committed state goes through Recovery::write to a copy, a sidecar and a lock file; pending()
 * lists such copies, restore() turns one back into a session, and discard() and
 * removeStaleTemporaries() clear files away. Writes pass through one shared queue, so a test
 * either asks write to wait or drains the queue before it looks at the folder. Locks held by this
 * process or by a child process decide which files count as in use.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <cmath>
#include <future>
#include <thread>

#include "app/model/Recovery.h"
#include "app/model/tests/LayerTreeFixture.h"
#include "app/model/tests/RecoveryTestSupport.h"
#include "engine/io/LumatelFile.h"
#include "engine/tools/TransformSession.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

using namespace std::chrono;
using Recovery::Info;

// The 400 milliseconds tell two results apart: the session's lastAutosave keeps them, while the
// date in the sidecar is cut to 09:30:00.
const DocSession::Date kNow =
    sys_days(2026y / March / 1) + hours(9) + minutes(30) + milliseconds(400);

// The test framework builds a new fixture for each test. The folder is declared before the tree,
// so it is set up first and torn down last, and the tree's sessions live entirely within it.
struct RecoveryStoreTest : ::testing::Test {
  RecoveryFolder folder;
  LayerTreeFixture tree;

  std::filesystem::path file(const std::string& name) const { return folder.path / name; }
  // Encodes the live document directly, without the store, so a test can place copies under names
  // and in states that write would not produce.
  std::vector<std::uint8_t> copyBytes() const { return LumatelFile::encode(*tree.document); }
};

TEST_F(RecoveryStoreTest, AWriteMakesTheCopyAndItsSidecarNamedByTheUpperCaseIdentifier) {
  DocSession& session = *tree.session;
  session.setName("Trip/Day 2");
  session.fileURL = std::filesystem::path("/home/me/trip.lumatel");
  tree.model.addLayer();  // a change, so the copy differs from the opening state
  const std::uint64_t committed = tree.document->fingerprint();
  const std::int64_t change = tree.document->changeCount();

  // True makes the call wait until the files are written, so they can be read on the next lines.
  // With false the work is only queued.
  Recovery::write(session, true, kNow);

  EXPECT_EQ(session.autosavedChange, change);
  EXPECT_EQ(session.lastAutosave, kNow);
  const std::string id = session.id().string();
  // The vectors are compared in order, so this also relies on names() giving the files
  // alphabetically: .json, .lock, .lumatel.
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{id + ".json", id + ".lock", id + ".lumatel"}));
  EXPECT_EQ(Recovery::fileURL(session.id()), file(id + ".lumatel"));
  EXPECT_EQ(Recovery::infoURL(session.id()), file(id + ".json"));
  // Groups and the layers inside them count: the tree's seven and the new one.
  EXPECT_EQ(textOf(file(id + ".json")),
            R"({"name":"Trip\/Day 2","originalPath":"\/home\/me\/trip.lumatel",)"
            R"("date":"2026-03-01T09:30:00Z","width":300,"height":200,"layers":8})");
  const std::string copy = textOf(file(id + ".lumatel"));
  // The span only points into the string, so the string has to stay alive and unchanged while the
  // copy is decoded and its preview read.
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
  EXPECT_EQ(LumatelFile::decode(bytes)->fingerprint(), committed);
  const std::optional<Image> preview = LumatelFile::thumbnail(bytes);
  ASSERT_TRUE(preview.has_value()) << "the copy carries no preview";
  EXPECT_EQ(preview->width(), 300);
  EXPECT_EQ(preview->height(), 200);
}

// What a transform draws into the live tree while it runs was never applied: the copy holds the
// committed pixels, and its preview too.
TEST_F(RecoveryStoreTest, ACopyTakenWhileATransformRunsHoldsTheCommittedState) {
  // Both reference values are taken before the transform starts; afterwards the live tree no
  // longer shows the committed pixels.
  const std::uint64_t committed = tree.document->fingerprint();
  const std::optional<Image> committedPreview = LumatelFile::snapshot(*tree.document, true).preview;
  auto transform = tree.document->beginTransform(*tree.idOf("Photo"), false);
  ASSERT_TRUE(transform);
  transform->setAffine(AffineTransform::translation(120, 40));
  tree.document->previewTransform(*transform);
  // Guards the test itself: if the preview left the tree unchanged, a write that copied the live
  // pixels would pass as well.
  ASSERT_NE(tree.document->fingerprint(), committed) << "the preview changed nothing";

  Recovery::write(*tree.session, true, kNow);

  const std::string copy = textOf(Recovery::fileURL(tree.session->id()));
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
  EXPECT_EQ(LumatelFile::decode(bytes)->fingerprint(), committed);
  const std::optional<Image> preview = LumatelFile::thumbnail(bytes);
  ASSERT_TRUE(preview && committedPreview);
  EXPECT_EQ(toQImage(*preview), toQImage(*committedPreview));
}

TEST_F(RecoveryStoreTest, AnEncodingFailureLogsOneLineAndWritesNoSidecar) {
  // A NaN opacity is a value the encoder refuses. The commit is needed because a copy holds the
  // committed state, so an edit that was only previewed would not reach the encoder.
  tree.document->update(*tree.idOf("Photo"), false,
                        [](LumatelLayer& layer) { layer.opacity = std::nan(""); });
  tree.document->commit("Opacity");
  CaughtLog log;
  Recovery::write(*tree.session, true, kNow);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].starts_with("Lumatel autosave failed: ")) << log.lines[0];
  // The line must go on after the prefix, so that the log carries a reason and not just the fact
  // of the failure.
  EXPECT_GT(log.lines[0].size(), std::string("Lumatel autosave failed: ").size());
  const std::string id = tree.session->id().string();
  // The lock file stays although no copy was made: write takes the lock for the session whether or
  // not the encoding succeeds.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{id + ".lock"}));
  // The attempt counts: the same state is not tried again.
  EXPECT_EQ(tree.session->autosavedChange, tree.document->changeCount());
}

// A discard drops the picture's writes still waiting and waits for no other picture's work.
TEST_F(RecoveryStoreTest, DiscardBehindQueuedWritesLeavesNoFiles) {
  // The other picture is written before the queue is blocked. A waiting write started after that
  // would sit behind the block, and this thread would never reach the release.
  DocSessionPtr other = tree.addSession("Other", 64, 64);
  Recovery::write(*other, true, kNow);

  std::promise<void> entered, release;
  std::shared_future<void> open = release.get_future().share();
  // Occupies the queue until release is set. The block refers to the local promise entered, so it
  // has to run before this test returns; the sync further down sees to that.
  Recovery::queue().async([&entered, open] {
    entered.set_value();
    open.wait();
  });
  // Once the block is known to be running, the three writes below are certain to be still waiting
  // when the discard comes.
  entered.get_future().wait();
  for (int i = 0; i < 3; ++i) {
    tree.model.addLayer();
    Recovery::write(*tree.session, false, kNow);
  }
  // Runs on its own thread so that a discard that does wait shows up as a timeout after ten
  // seconds instead of hanging the test.
  auto discarded =
      std::async(std::launch::async, [&] { Recovery::discard(tree.session->id(), false); });
  // The result is only noted here and checked after the release, so the queue and the discarding
  // thread can finish in either case.
  const bool waited = discarded.wait_for(seconds(10)) != std::future_status::ready;
  release.set_value();
  discarded.wait();
  EXPECT_FALSE(waited) << "the discard waited for the block in front of the writes";
  // An empty block that is waited for runs after everything queued earlier, so a write that had
  // not been dropped would have left its files by now.
  Recovery::queue().sync([] {});
  const std::string otherID = other->id().string();
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{otherID + ".json", otherID + ".lock", otherID + ".lumatel"}));

  // A later write of the same picture (after a save, say) is not dropped.
  tree.model.addLayer();
  // Discarding drops the writes that were waiting at that moment; it does not bar the identifier
  // from being written again.
  Recovery::write(*tree.session, true, kNow);
  EXPECT_TRUE(std::filesystem::exists(Recovery::fileURL(tree.session->id())));

  // Nothing to discard: nothing happens.
  Recovery::discard(Uuid::random(), false);
  // Six files exist here, three for each picture. Removing the other picture's three leaves the
  // three just written.
  Recovery::discard(other->id(), false);
  EXPECT_EQ(folder.names().size(), 3u);
}

TEST_F(RecoveryStoreTest, TrashMovesTheCopyAndSidecarToTheTrashAndDropsTheLock) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Has to come before the recursive removal below: the assertion ends the test unless the data
  // folder lies under the temporary path, so a user's own data folder is not deleted.
  ASSERT_TRUE(data.startsWith(QDir::tempPath())) << "the test run has no data folder of its own";
  // Without a data folder the Trash is made with it (the run's folder is its own to remove).
  QDir(data).removeRecursively();
  Recovery::write(*tree.session, true, kNow);
  Recovery::discard(tree.session->id(), true);
  EXPECT_TRUE(folder.names().empty());
  // The desktop Trash keeps the moved files in its "files" folder under their old names when
  // nothing there has the same name.
  const std::filesystem::path trash = std::filesystem::path(data.toStdString()) / "Trash" / "files";
  const std::string id = tree.session->id().string();
  EXPECT_TRUE(std::filesystem::exists(trash / (id + ".lumatel")));
  EXPECT_TRUE(std::filesystem::exists(trash / (id + ".json")));
  EXPECT_FALSE(std::filesystem::exists(trash / (id + ".lock")));
}

TEST_F(RecoveryStoreTest, TheListingTakesOnlyUuidNamedCopiesNewestFirst) {
  // One encoded picture serves under every name, so whether and where a copy is listed depends on
  // its name, sidecar and lock, not on its content.
  const auto copy = copyBytes();
  const auto put = [&](const std::string& name) {
    std::ofstream(file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.data()),
               static_cast<std::streamsize>(copy.size()));
  };
  // The minute is an offset from kNow and gives each record its place in the order: 5 sorts before
  // 1, and -20 comes last.
  const auto sidecar = [&](const Uuid& id, const std::string& name, int minute) {
    writeText(file(id.string() + ".json"),
              Info{name, std::nullopt, kNow + minutes(minute), 300, 200, 7}.encoded());
  };
  const Uuid older = Uuid::random(), newer = Uuid::random(), lower = Uuid::random(),
             noSidecar = Uuid::random(), badSidecar = Uuid::random(), excluded = Uuid::random(),
             tiedA = Uuid::random(), tiedB = Uuid::random(), upperExtension = Uuid::random(),
             liveLock = Uuid::random(), staleLock = Uuid::random();
  for (const Uuid& id :
       {older, newer, noSidecar, badSidecar, excluded, tiedA, tiedB, liveLock, staleLock}) {
    put(id.string() + ".lumatel");
  }
  // Only the copy gets the lower-case name; its sidecar is written below under the upper-case
  // form. Finding the name "Lower" therefore shows that the sidecar is looked up by the parsed
  // identifier.
  std::string lowerName = lower.string();
  std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  put(lowerName + ".lumatel");
  put(upperExtension.string() + ".LUMATEL");
  put("notes.lumatel");
  put(".hidden.lumatel");
  put(older.string() + ".lumatel.Xa91Qz");  // a killed write's temporary
  sidecar(older, "Older", -10);
  sidecar(newer, "Newer", 5);
  sidecar(lower, "Lower", 1);
  sidecar(excluded, "Excluded", 9);
  sidecar(tiedA, "Tied", 0);
  sidecar(tiedB, "Tied", 0);
  sidecar(upperExtension, "Upper", 20);
  sidecar(liveLock, "Live", 30);
  sidecar(staleLock, "Stale", -20);
  // This is valid JSON but lacks the date and the sizes, so decoding refuses it and the copy is
  // listed with the fallback record.
  writeText(file(badSidecar.string() + ".json"), "{\"name\":\"Bad\"}");
  // The first child keeps its lock while the listing runs, which hides that copy. The second
  // leaves a lock file that nobody holds, and its copy must still be offered.
  LockingChild live(Recovery::lockURL(liveLock), true);
  LockingChild stale(Recovery::lockURL(staleLock), false);
  ASSERT_TRUE(std::filesystem::exists(Recovery::lockURL(staleLock)));

  // One hour after kNow is later than every sidecar date, the latest being 30 minutes after, so
  // the records that fall back to this time sort first.
  const DocSession::Date listed = kNow + hours(1);
  const std::vector<Recovery::Item> items = Recovery::pending({excluded}, listed);

  // The two fallback records come first, in listing order; then the dated ones, the tie in
  // listing order too.
  std::vector<Uuid> listingOrder;
  // The file system sets the listing order and the identifiers are random, so the order of ties is
  // read from the folder itself. This relies on an unchanged folder being listed the same way
  // twice.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    if (const auto id = Uuid::parse(entry.path().stem().string())) {
      if (entry.path().extension() == ".lumatel") listingOrder.push_back(*id);
    }
  }
  const auto before = [&](const Uuid& a, const Uuid& b) {
    return std::find(listingOrder.begin(), listingOrder.end(), a) <
           std::find(listingOrder.begin(), listingOrder.end(), b);
  };
  const auto [firstFallback, secondFallback] = before(noSidecar, badSidecar)
                                                   ? std::pair(noSidecar, badSidecar)
                                                   : std::pair(badSidecar, noSidecar);
  const auto [firstTied, secondTied] =
      before(tiedA, tiedB) ? std::pair(tiedA, tiedB) : std::pair(tiedB, tiedA);
  // In minutes from kNow: 60, 60, 5, 1, 0, 0, -10, -20. Left out are the excluded copy at 9, the
  // one with the upper-case extension at 20 and the locked one at 30.
  const std::vector<Uuid> expected{firstFallback, secondFallback, newer, lower,
                                   firstTied,     secondTied,     older, staleLock};
  std::vector<Uuid> got;
  for (const Recovery::Item& item : items) got.push_back(item.id);
  EXPECT_EQ(got, expected);
  for (const Recovery::Item& item : items) {
    if (item.id == noSidecar || item.id == badSidecar) {
      EXPECT_EQ(item.info, Info::fallback(listed));
    }
    if (item.id == lower) {
      // The item keeps the path as found on disk. A path rebuilt from the identifier would be in
      // upper case and miss the file where names are case-sensitive.
      EXPECT_EQ(item.file, file(lowerName + ".lumatel"));
      EXPECT_EQ(item.info.name, "Lower");
    }
  }
}

TEST_F(RecoveryStoreTest, AFolderThatCannotBeListedGivesNoCopies) {
  QTemporaryDir base;
  const std::filesystem::path root(base.path().toStdString());
  writeText(root / "Autosave", "a file where the folder should be");
  AppFolders::setBaseOverride(root);
  EXPECT_TRUE(Recovery::pending().empty());
  // The override outlives this test's local folder, which is deleted on return, so it is pointed
  // back at the fixture's folder.
  AppFolders::setBaseOverride(std::filesystem::path(folder.base.path().toStdString()));
}

TEST_F(RecoveryStoreTest, ARestoredCopyIsANewUnsavedPictureWithTheCopysIdentifier) {
  tree.model.addLayer();
  const std::uint64_t committed = tree.document->fingerprint();
  Recovery::write(*tree.session, true, kNow);
  const std::vector<Recovery::Item> items = Recovery::pending();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(items[0].thumbnail().has_value());

  const DocSessionPtr restored = Recovery::restore(items[0]);
  EXPECT_EQ(restored->name(), "Tree (recovered)");
  EXPECT_EQ(restored->id(), tree.session->id());
  EXPECT_FALSE(restored->fileURL.has_value());
  EXPECT_TRUE(restored->isDirty());
  // No change count equals -1, so the picture counts as unsaved, while the matching
  // autosavedChange on the next line keeps an unaltered picture from being copied again.
  EXPECT_EQ(restored->savedChange, -1);
  EXPECT_EQ(restored->autosavedChange, restored->doc()->changeCount());
  EXPECT_EQ(restored->doc()->fingerprint(), committed);
  // Restoring changes neither file.
  EXPECT_EQ(folder.names().size(), 3u);

  // An identifier that is open already would give two sessions one pair of files.
  try {
    Recovery::restore(items[0], {tree.session->id()});
    ADD_FAILURE() << "an open picture was restored a second time";
  } catch (const Recovery::RecoveryError& error) {
    EXPECT_EQ(error.kind(), Recovery::RecoveryError::Kind::alreadyOpen);
  }
}

TEST_F(RecoveryStoreTest, ADamagedOrMissingCopyThrowsAndHasNoPreview) {
  const Uuid damaged = Uuid::random(), gone = Uuid::random();
  auto bytes = copyBytes();
  // Half the bytes leave a file that starts like a copy but ends early, so the failure comes from
  // decoding and not from opening the file.
  bytes.resize(bytes.size() / 2);
  std::ofstream(Recovery::fileURL(damaged), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const Recovery::Item damagedItem{damaged, Info::fallback(kNow), Recovery::fileURL(damaged)};
  EXPECT_THROW(Recovery::restore(damagedItem), LumatelFileError);
  const Recovery::Item goneItem{gone, Info::fallback(kNow), Recovery::fileURL(gone)};
  // A missing file is reported by the store's own error and not as a LumatelFileError. It is
  // caught by hand because the kind has to be checked too.
  try {
    Recovery::restore(goneItem);
    ADD_FAILURE() << "a missing copy was restored";
  } catch (const Recovery::RecoveryError& error) {
    EXPECT_EQ(error.kind(), Recovery::RecoveryError::Kind::unreadable);
  }
  EXPECT_FALSE(goneItem.thumbnail().has_value());
  // The item reads its file when asked, so the new content counts. A preview that cannot be read
  // gives an empty result, where restore would throw.
  writeText(Recovery::fileURL(damaged), "QAROLUM");
  EXPECT_FALSE(damagedItem.thumbnail().has_value());
}

TEST_F(RecoveryStoreTest, StaleTemporariesGoUnlessARunningInstanceHoldsTheirCopy) {
  const Uuid killed = Uuid::random(), held = Uuid::random();
  const DocSessionPtr mine = tree.addSession("Held here", 64, 64);
  Recovery::write(*mine, true, kNow);  // this process holds its lock now
  // The checks below go by position: 0 and 1 are temporaries nobody holds and must go. 2 is held
  // by the child, 3 by this process, 4 is a finished copy and 5 has no identifier in its name, so
  // these four stay.
  const std::vector<std::string> names{
      killed.string() + ".lumatel.Ab12Cd", killed.string() + ".json.x1Y2z3",
      held.string() + ".lumatel.Q9w8E7",   mine->id().string() + ".json.Zz0011",
      killed.string() + ".lumatel",        "notes.lumatel.abc",
  };
  for (const std::string& name : names) writeText(file(name), "x");
  // The child must hold its lock before the cleanup starts, or the third name would count as
  // abandoned as well.
  LockingChild live(Recovery::lockURL(held), true);
  Recovery::removeStaleTemporaries();
  const std::vector<std::string> left = folder.names();
  for (const std::string& gone : {names[0], names[1]}) {
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
  }
  for (const std::string& kept : {names[2], names[3], names[4], names[5]}) {
    EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
  }
}

}  // namespace
}  // namespace lumatel
