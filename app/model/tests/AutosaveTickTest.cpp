/*
 * Tests when an autosave tick writes a recovery copy and when starting autosave opens the recovery
 * sheet. The fixture gives the model a clock that moves only when a test moves it, so intervals
 * are checked to the millisecond without waiting. Each tick drains the recovery queue before the
 * test looks at the folder, because the files are written there in the background. What a tick did
 * is read from the session's lastAutosave and from the copy on disk.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "app/model/Recovery.h"
#include "app/model/tests/ModelTestSupport.h"
#include "app/model/tests/RecoveryTestSupport.h"

namespace lumatel {
namespace {

using namespace std::chrono;

const DocSession::Date kStart = sys_days(2026y / March / 1) + hours(9);

// A model on a clock of its own with one open picture; nothing is written until a tick.
struct AutosaveFixture : ModelFixture {
  RecoveryFolder folder;
  DocSessionPtr session = openSession("Picture", 64, 64);

  // The session member is already open when this body runs, so the clock is set after the picture
  // exists and before the first tick.
  AutosaveFixture() {
    clock.time = kStart;
    model.setClock(clock.clock());
  }

  // Acts on the model's current picture, which need not be the fixture's own session once a test
  // has switched to another.
  void edit() { model.addLayer(); }
  // Ticks and waits until what the tick queued is on the disk; true when it wrote a copy.
  bool tick(bool force = false) {
    // Only the fixture's session is watched: a copy of another picture goes unnoticed here, and so
    // would a second copy at an unchanged clock time.
    const auto before = session->lastAutosave;
    model.autosaveTick(force);
    // The queue is serial, so this empty block runs after whatever the tick put there.
    Recovery::queue().sync([] {});
    return session->lastAutosave != before;
  }
};

TEST(AutosaveTickTest, ATickCopiesWhatIsChangedUnsavedAndNotYetCopiedOnceTheIntervalIsOver) {
  struct Case {
    const char* name;
    std::function<void(AutosaveFixture&)> arrange;
    bool force;
    bool writes;
  } cases[] = {
      {"unchanged", [](AutosaveFixture&) {}, false, false},
      {"unchanged, forced", [](AutosaveFixture&) {}, true, false},
      {"saved",
       [](AutosaveFixture& f) {
         f.edit();
         // Setting the saved count to the current one stands in for a save; the forced tick must
         // still write nothing.
         f.session->savedChange = f.session->doc()->changeCount();
       },
       true, false},
      {"already copied",
       [](AutosaveFixture& f) {
         f.edit();
         f.session->autosavedChange = f.session->doc()->changeCount();
       },
       true, false},
      {"the first change, copied at once", [](AutosaveFixture& f) { f.edit(); }, false, true},
      {"just under the interval",
       [](AutosaveFixture& f) {
         f.edit();
         // One millisecond short of the 90 s interval; the next case sits exactly on it and must
         // write.
         f.session->lastAutosave = f.clock.time - milliseconds(89'999);
       },
       false, false},
      {"at the interval",
       [](AutosaveFixture& f) {
         f.edit();
         f.session->lastAutosave = f.clock.time - seconds(90);
       },
       false, true},
      {"the preference's interval",
       [](AutosaveFixture& f) {
         f.model.updatePrefs([](Prefs& prefs) { prefs.autosaveSeconds = 300; });
         f.edit();
         // 120 s is past the 90 s of the cases above but short of 300 s, so a tick that ignored
         // the preference would write and fail the case.
         f.session->lastAutosave = f.clock.time - seconds(120);
       },
       false, false},
      {"forced under the interval",
       [](AutosaveFixture& f) {
         f.edit();
         f.session->lastAutosave = f.clock.time - seconds(1);
       },
       true, true},
      {"a busy canvas",
       [](AutosaveFixture& f) {
         f.edit();
         f.canvas->busy = true;
       },
       false, false},
      {"a busy canvas, forced",
       [](AutosaveFixture& f) {
         f.edit();
         f.canvas->busy = true;
       },
       true, false},
      {"no canvas",
       [](AutosaveFixture& f) {
         f.edit();
         // Busy is set before the canvas goes, so the copy appears only if the tick no longer
         // heeds that canvas.
         f.canvas->busy = true;
         f.canvas.reset();
       },
       false, true},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case keeps one case's copy, clock and preferences out of the next.
    AutosaveFixture f;
    c.arrange(f);
    const bool wrote = f.tick(c.force);
    EXPECT_EQ(wrote, c.writes) << c.name;
    EXPECT_EQ(std::filesystem::exists(Recovery::fileURL(f.session->id())), c.writes) << c.name;
    if (c.writes) {
      EXPECT_EQ(f.session->autosavedChange, f.session->doc()->changeCount()) << c.name;
      EXPECT_EQ(f.session->lastAutosave, f.clock.time) << c.name;
    }
  }
}

TEST(AutosaveTickTest, ACopiedStateIsNotCopiedAgainButAnUndoAfterItIs) {
  AutosaveFixture f;
  f.edit();
  ASSERT_TRUE(f.tick());
  // Counted from the first copy, the undo is copied at 600 s. The edit after it is refused at 689
  // s, 89 s after that copy, and copied at 690 s.
  f.clock.advance(600);
  EXPECT_FALSE(f.tick()) << "the same change count was copied twice";
  // An undo is a further change: copied at the first tick the interval allows.
  f.session->doc()->undo();
  EXPECT_TRUE(f.tick()) << "600 s have passed since the copy";
  f.edit();
  f.clock.advance(89);
  EXPECT_FALSE(f.tick());
  f.clock.advance(1);
  EXPECT_TRUE(f.tick());
}

TEST(AutosaveTickTest, TicksOverManySessionsCopyEachOneOnItsOwnSchedule) {
  AutosaveFixture f;
  DocSessionPtr second = f.addSession("Second", 32, 32);
  f.edit();  // the current picture only
  f.tick();
  EXPECT_TRUE(std::filesystem::exists(Recovery::fileURL(f.session->id())));
  EXPECT_FALSE(std::filesystem::exists(Recovery::fileURL(second->id())));
  f.model.setCurrentID(second->id());
  f.edit();
  f.clock.advance(10);
  // The result is not used, since it speaks for the first session. The second has had no copy yet
  // and is written after just 10 s, while the first, unchanged since its copy, keeps its date of
  // kStart.
  f.tick();
  EXPECT_TRUE(std::filesystem::exists(Recovery::fileURL(second->id())));
  EXPECT_EQ(second->lastAutosave, f.clock.time);
  EXPECT_EQ(f.session->lastAutosave, kStart);
}

TEST(AutosaveTickTest, StartingAutosaveRunsATimerAndOpensTheSheetOnlyForOtherPicturesCopies) {
  AutosaveFixture f;
  f.edit();
  f.tick();  // the open picture's own copy
  f.model.startAutosave();
  QTimer* timer = f.model.autosaveTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_FALSE(timer->isSingleShot());
  EXPECT_EQ(timer->intervalAsDuration(), milliseconds(15'000));
  EXPECT_FALSE(f.model.sheet().has_value()) << "the open picture's own copy opened the sheet";

  // A copy left by an earlier run opens it; a second start replaces the timer.
  auto other = std::make_shared<DocSession>(std::make_shared<LumatelDocument>(16, 16), "Earlier",
                                            std::nullopt);
  other->doc()->commit("Edit");
  // This session is not added to the model, so its copy counts as left over although this process
  // wrote it. Writing synchronously puts the copy on disk before autosave starts.
  Recovery::write(*other, true, kStart);
  f.model.startAutosave();
  EXPECT_NE(f.model.autosaveTimer(), nullptr);
  EXPECT_TRUE(f.model.autosaveTimer()->isActive());
  ASSERT_TRUE(f.model.sheet().has_value());
  EXPECT_EQ(f.model.sheet()->kind, Sheet::Kind::recovery);
}

TEST(AutosaveTickTest, NoFolderToListOpensNoSheet) {
  AutosaveFixture f;
  QTemporaryDir base;
  const std::filesystem::path root(base.path().toStdString());
  // A plain file takes the name Autosave under the new base, so there is no folder of that name to
  // list.
  writeText(root / "Autosave", "in the way");
  AppFolders::setBaseOverride(root);
  f.model.startAutosave();
  EXPECT_FALSE(f.model.sheet().has_value());
  // Points back at the fixture's folder before base is destroyed, which happens ahead of the
  // fixture's own teardown.
  AppFolders::setBaseOverride(std::filesystem::path(f.folder.base.path().toStdString()));
}

}  // namespace
}  // namespace lumatel
