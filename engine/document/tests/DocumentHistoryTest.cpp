/*
 * Tests the history of a document: edits go straight into the live layers, commit captures them as
 * a step, and undo, redo, jump, revert and snapshots put captured states back. The tests share a
 * fake clock, which decides whether keyed commits merge, and small helpers that change one tile or
 * a whole raster so that memory use can be counted in tiles. Limits on steps and bytes are checked
 * through the steps that remain and through a count of distinct tiles. The later tests look at
 * what a restore must also do: mark tiles dirty, report a changed grid and drop cached rasters of
 * layers that are gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/DocumentTestSupport.h"

namespace lumatel {
namespace {

// Signed 64-bit, so that products such as 9 * kTile have the type the byte limit and the byte
// count are compared in.
constexpr std::int64_t kTile = static_cast<std::int64_t>(kTileBytes);

// Builds a white document that reads its time from the caller's clock. The tests advance that
// clock after this call and expect the document to notice, so the clock has to outlive the
// document; each test therefore declares it first. The default 512 x 512 canvas gives 2 x 2 tiles.
std::shared_ptr<LumatelDocument> whiteDocument(FakeClock& clock, int width = 512,
                                               int height = 512) {
  auto document = std::make_shared<LumatelDocument>(width, height, 72, OmbrelColor::white);
  document->setClock(clock.clock());
  return document;
}

// One pixel of the bottom layer: a small edit that copies one tile.
void touch(LumatelDocument& document, int x, int y, std::uint8_t value) {
  // The edit stays uncommitted: it changes the live tree only, until the test calls commit.
  document.layers()[0].pixels->setPixel(x, y, {value, value, value, 255});
}

// Every tile of the bottom layer rewritten, as a filter of the whole canvas does.
void fillBottom(LumatelDocument& document, std::uint8_t value) {
  // On the default canvas this puts four new tiles into the live tree, so each commit after it
  // costs four tiles.
  document.layers()[0].pixels->fillAll({value, value, value, 255});
}

// Lists the whole history from the oldest step on, including steps after the cursor that can still
// be redone.
std::vector<std::string> stepNames(const LumatelDocument& document) {
  std::vector<std::string> names;
  for (const LumatelDocument::HistoryItem& step : document.history()) names.push_back(step.name);
  return names;
}

// The numbers 0 to count - 1, used as the expected dirty list when every tile of a canvas must be
// redrawn: range(4) is {0, 1, 2, 3}.
std::vector<int> range(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(i);
  return out;
}

// Each case makes one commit under the key "k", does something in between, lets time pass and
// commits again. Whether the second commit merged is read from the cursor: a merge leaves it in
// place, a new step moves it on by one.
TEST(DocumentHistoryTest, CoalescingRule) {
  using Between = std::function<void(LumatelDocument&)>;
  const Between nothing = [](LumatelDocument&) {};
  struct Case {
    std::string name;
    Between between;  // runs after the first coalescible commit
    double seconds;
    std::string step, key;
    bool merges;
  };
  // The first two rows pin the edge of the window: 1.9 seconds still merge and exactly 2.0 do not.
  // The other rows stay inside the window, so time cannot be what stops their merge.
  const Case cases[] = {
      {"every condition holds", nothing, 1.9, "Opacity", "k", true},
      {"the window has passed", nothing, 2.0, "Opacity", "k", false},
      {"another key", nothing, 1.0, "Opacity", "other", false},
      {"another name", nothing, 1.0, "Fill", "k", false},
      // After a reset the only step is "Open": a commit of that name under the key breaks
      // nothing but the rule that the first step never takes a merge.
      {"the cursor on the first step", [](LumatelDocument& d) { d.resetHistory(); }, 1.0, "Open",
       "k", false},
      // Moving the cursor off the last step always ends the run as well.
      {"the cursor off the last step", [](LumatelDocument& d) { d.undo(); }, 1.0, "Opacity", "k",
       false},
      {"a plain commit of the same name", [](LumatelDocument& d) { d.commit("Opacity"); }, 1.0,
       "Opacity", "k", false},
      {"undo and redo end the run",
       [](LumatelDocument& d) {
         // The cursor ends on the last step again, with name and key still matching, so only the
         // ended run can prevent the merge.
         d.undo();
         d.redo();
       },
       1.0, "Opacity", "k", false},
      {"a jump ends the run",
       [](LumatelDocument& d) {
         // As with undo and redo, step 1 is the last step again after the second jump; what is
         // lost is the run, not the position.
         d.jump(0);
         d.jump(1);
       },
       1.0, "Opacity", "k", false},
      {"a revert keeps the run", [](LumatelDocument& d) { d.revertToLastCommit(); }, 1.0, "Opacity",
       "k", true},
      {"a snapshot keeps the run", [](LumatelDocument& d) { d.takeSnapshot("S"); }, 1.0, "Opacity",
       "k", true},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    auto document = whiteDocument(clock);
    touch(*document, 1, 1, 10);
    document->commit("Opacity", "k");
    // The first coalescible commit of a new document never merges into "Open".
    ASSERT_EQ(stepNames(*document), (std::vector<std::string>{"Open", "Opacity"})) << c.name;
    c.between(*document);
    clock.advance(c.seconds);
    touch(*document, 2, 2, 20);
    // Taken after the in-between action, because undo, redo and jumps move the cursor and the
    // change count themselves.
    const int cursor = document->cursor();
    const std::int64_t changes = document->changeCount();
    const Uuid lastID = document->history().back().id;
    document->commit(c.step, c.key);

    // A merge counts as a change just like a new step, so anyone watching the count notices it.
    EXPECT_EQ(document->changeCount(), changes + 1) << c.name;
    EXPECT_EQ(document->cursor(), c.merges ? cursor : cursor + 1) << c.name;
    // After either kind of commit the cursor is on the last step. In the case that undoes first,
    // the old "Opacity" step is dropped and the new one takes its place: cursor 1, two steps.
    EXPECT_EQ(document->cursor() + 1, static_cast<int>(document->history().size())) << c.name;
    const LumatelDocument::HistoryItem& last = document->history().back();
    EXPECT_EQ(last.name, c.step) << c.name;
    // A merged step gets a fresh id as well as the new date, so its id cannot be used to follow a
    // step through a drag.
    EXPECT_NE(last.id, lastID) << c.name;
    EXPECT_EQ(last.date, clock.time) << c.name;
    // The second edit must be in the captured state whether it was merged or got its own step.
    EXPECT_EQ(last.state.layers[0].pixels->pixel(2, 2)[0], 20) << c.name;
  }
}

TEST(DocumentHistoryTest, TheWindowRunsFromTheLastCommitUnderTheKey) {
  FakeClock clock;
  auto document = whiteDocument(clock);
  for (int i = 0; i < 8; ++i) {
    touch(*document, i, 0, static_cast<std::uint8_t>(i));
    document->commit("Brightness", "slider");
    clock.advance(1.5);
  }
  EXPECT_EQ(stepNames(*document), (std::vector<std::string>{"Open", "Brightness"}));
  // The change count follows commits, not steps: eight here, though only one step was added.
  EXPECT_EQ(document->changeCount(), 8);
  EXPECT_EQ(document->history().back().state.layers[0].pixels->pixel(7, 0)[0], 7);
}

TEST(DocumentHistoryTest, CommitDropsTheRedoSteps) {
  FakeClock clock;
  auto document = whiteDocument(clock);
  document->commit("A");
  document->commit("B");
  document->undo();
  // With Open, A, B and the cursor on A, the undo name is that of the step at the cursor and the
  // redo name that of the step after it.
  EXPECT_EQ(document->cursor(), 1);
  EXPECT_EQ(document->undoName(), "A");
  EXPECT_EQ(document->redoName(), "B");
  EXPECT_TRUE(document->canUndo());
  EXPECT_TRUE(document->canRedo());
  document->commit("C");
  EXPECT_EQ(stepNames(*document), (std::vector<std::string>{"Open", "A", "C"}));
  EXPECT_EQ(document->cursor(), 2);
  EXPECT_FALSE(document->canRedo());
  EXPECT_EQ(document->redoName(), std::nullopt);
}

TEST(DocumentHistoryTest, UndoRedoAndJumpGiveBackEachStep) {
  FakeClock clock;
  auto document = whiteDocument(clock, 600, 300);
  const TileGrid grid = document->grid();
  struct Edit {
    std::string name;
    std::function<void(LumatelDocument&)> apply;
  };
  // The order matters: the mask and the swap index layers()[1], which exists only once "New Layer"
  // has run.
  const Edit edits[] = {
      {"Brush Stroke", [](LumatelDocument& d) { touch(d, 5, 5, 1); }},
      {"New Layer",
       [&](LumatelDocument& d) {
         d.layers().push_back(LumatelLayer::pixelLayer("Layer 2", grid));
         d.layers().back().pixels->setPixel(400, 200, {0, 0, 90, 90});
         d.setActiveID(d.layers().back().id);
       }},
      {"Add Mask",
       [&](LumatelDocument& d) {
         d.layers()[1].mask = TileSet(grid);
         d.layers()[1].mask->setPixel(10, 10, {255, 255, 255, 255});
       }},
      {"Rename", [](LumatelDocument& d) { d.layers()[0].name = "Paper"; }},
      {"Move Layer", [](LumatelDocument& d) { std::swap(d.layers()[0], d.layers()[1]); }},
      {"Select All", [](LumatelDocument& d) { d.setSelection(Selection::all(600, 300)); }},
      {"Resolution", [](LumatelDocument& d) { d.setDpi(300); }},
  };
  // Four parallel lists indexed by step. Entry 0 describes "Open", so step n shows the document
  // after edits[n - 1].
  std::vector<std::uint64_t> prints = {document->fingerprint()};
  std::vector<SelectionPtr> selections = {nullptr};
  std::vector<double> dpis = {72};
  std::vector<std::optional<Uuid>> actives = {document->activeID()};
  for (const Edit& edit : edits) {
    edit.apply(*document);
    document->commit(edit.name);
    prints.push_back(document->fingerprint());
    selections.push_back(document->selection());
    dpis.push_back(document->dpi());
    actives.push_back(document->activeID());
  }
  const int last = static_cast<int>(prints.size()) - 1;
  // Selection, resolution and active layer are compared on their own, so the check does not rely
  // on the fingerprint covering them.
  auto expectShows = [&](int step, const std::string& how) {
    EXPECT_EQ(document->cursor(), step) << how;
    EXPECT_EQ(document->fingerprint(), prints[static_cast<std::size_t>(step)]) << how;
    EXPECT_EQ(document->selection(), selections[static_cast<std::size_t>(step)]) << how;
    EXPECT_EQ(document->dpi(), dpis[static_cast<std::size_t>(step)]) << how;
    EXPECT_EQ(document->activeID(), actives[static_cast<std::size_t>(step)]) << how;
  };

  // Counted along by hand: each undo, redo or jump that moves the cursor must add exactly one, and
  // one that goes nowhere must add nothing.
  std::int64_t changes = document->changeCount();
  for (int step = last - 1; step >= 0; --step) {
    document->undo();
    expectShows(step, "undo to " + std::to_string(step));
    EXPECT_EQ(document->changeCount(), ++changes);
    // Writes after a restore copy the shared tiles, so the steps stay as they were.
    touch(*document, 5, 5, 200);
  }
  document->undo();
  EXPECT_EQ(document->changeCount(), changes) << "undo at the first step";
  for (int step = 1; step <= last; ++step) {
    document->redo();
    expectShows(step, "redo to " + std::to_string(step));
    EXPECT_EQ(document->changeCount(), ++changes);
  }
  document->redo();
  EXPECT_EQ(document->changeCount(), changes) << "redo at the last step";

  // Jumps go backward and forward, over several steps and to both ends. The last one leaves the
  // cursor on step 3, which the checks below rely on.
  for (int step : {2, 6, 0, last, 3}) {
    document->jump(step);
    expectShows(step, "jump to " + std::to_string(step));
    EXPECT_EQ(document->changeCount(), ++changes);
  }
  // Empties the dirty list first, so that any tile found in it later was marked by a jump that
  // should have done nothing.
  document->takeDirtyTiles();
  // Step 3 is already shown, while -1 and last + 1 lie just outside the history on either side.
  for (int step : {3, -1, last + 1}) {
    document->jump(step);
    expectShows(3, "a jump that does nothing: " + std::to_string(step));
  }
  EXPECT_EQ(document->changeCount(), changes);
  EXPECT_TRUE(document->dirtyTiles().empty());
  // Step 0 is "Open", so the cursor on step 3 stands on the result of edits[2], "Add Mask", and
  // the next redo is edits[3], "Rename".
  EXPECT_EQ(document->undoName(), edits[2].name);
  EXPECT_EQ(document->redoName(), edits[3].name);
}

TEST(DocumentHistoryTest, RevertThrowsAwayUncommittedEdits) {
  FakeClock clock;
  auto document = whiteDocument(clock);
  touch(*document, 1, 1, 1);
  document->commit("Brush Stroke");
  const std::uint64_t committed = document->fingerprint();
  const std::int64_t changes = document->changeCount();
  // Spoils three different things without a commit: a tile, the resolution and the layer list,
  // which is left empty. The revert has to bring all of them back from the step at the cursor.
  touch(*document, 300, 300, 2);
  document->setDpi(10);
  document->layers().pop_back();
  document->revertToLastCommit();
  EXPECT_EQ(document->fingerprint(), committed);
  EXPECT_EQ(document->dpi(), 72);
  // Unlike undo, a revert leaves the change count alone, since the committed state it returns to
  // has been counted already.
  EXPECT_EQ(document->changeCount(), changes);
  // The whole canvas is redrawn, not just the tile that was touched.
  EXPECT_EQ(document->takeDirtyTiles(), range(4));
  EXPECT_EQ(stepNames(*document), (std::vector<std::string>{"Open", "Brush Stroke"}));
}

// The limit counts undos, so one more state than the limit is kept: 60 allows 61. After 70 commits
// there would be 71 states; the ten oldest go, "Open" and "Step 0" to "Step 8", which leaves "Step
// 9" in front. Limits of 0 and below act like 1, so one undo remains possible.
TEST(DocumentHistoryTest, StepLimit) {
  struct Case {
    std::string name;
    int maxSteps, commits;
    std::size_t steps;
    std::string oldest;
  };
  const Case cases[] = {
      {"within the limit", 60, 60, 61, "Open"},
      {"70 commits", 60, 70, 61, "Step 9"},
      {"a limit of 0 keeps two steps", 0, 5, 2, "Step 3"},
      {"a negative limit keeps two steps", -4, 5, 2, "Step 3"},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    auto document = whiteDocument(clock);
    document->setMaxUndoSteps(c.maxSteps);
    for (int i = 0; i < c.commits; ++i) {
      touch(*document, i, i, static_cast<std::uint8_t>(i));
      document->commit("Step " + std::to_string(i));
    }
    EXPECT_EQ(document->history().size(), c.steps) << c.name;
    EXPECT_EQ(document->cursor(), static_cast<int>(c.steps) - 1) << c.name;
    EXPECT_EQ(document->history().front().name, c.oldest) << c.name;
    EXPECT_EQ(document->history().back().name, "Step " + std::to_string(c.commits - 1)) << c.name;
    // Dropping old steps does not lower the change count.
    EXPECT_EQ(document->changeCount(), c.commits) << c.name;
  }
}

TEST(DocumentHistoryTest, HistoryBytesCountEachSharedTileOnce) {
  FakeClock clock;
  auto document = whiteDocument(clock);  // 2 x 2 tiles
  EXPECT_EQ(document->historyBytes(), 4 * kTile);
  touch(*document, 1, 1, 1);
  EXPECT_EQ(document->historyBytes(), 4 * kTile) << "the live tree alone does not count";
  document->commit("Brush Stroke");
  EXPECT_EQ(document->historyBytes(), 5 * kTile) << "a small edit costs one tile";
  touch(*document, 2, 2, 2);  // the same tile again: captured, so copied once more
  document->commit("Brush Stroke");
  EXPECT_EQ(document->historyBytes(), 6 * kTile);

  // The group adds two tiles: one pixel set in the inner raster and one in its mask. Tiles that
  // were never written cost nothing, which takes the count from 6 to 8.
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(LumatelLayer::pixelLayer("Inner", document->grid()));
  group.children[0].pixels->setPixel(300, 300, {1, 1, 1, 1});
  group.children[0].mask = TileSet(document->grid());
  group.children[0].mask->setPixel(0, 0, {9, 9, 9, 9});
  document->layers().push_back(group);
  document->commit("New Group");
  EXPECT_EQ(document->historyBytes(), 8 * kTile) << "children's pixels and masks count";

  // A merge replaces its step's state: a tile only the old state held leaves the count.
  touch(*document, 3, 3, 3);
  // The clock stands still in this test, so the two "Smudge" commits are within the window and
  // merge. The first adds a new copy of tile 0; the second swaps that copy for another, and the
  // count stays at 9.
  document->commit("Smudge", "k");
  EXPECT_EQ(document->historyBytes(), 9 * kTile);
  touch(*document, 4, 4, 4);
  document->commit("Smudge", "k");
  EXPECT_EQ(document->historyBytes(), 9 * kTile);

  // Snapshots do not count, whether or not a step shares their tiles.
  document->takeSnapshot("Kept");
  // A limit of 1 keeps two steps after the next commit, the merged "Smudge" and the new stroke.
  // They share three white tiles and the two of the group and differ in tile 0: 3 + 2 + 2 = 7. The
  // snapshot also holds "Smudge" tiles, but adds nothing.
  document->setMaxUndoSteps(1);
  touch(*document, 5, 5, 5);
  document->commit("Brush Stroke");
  EXPECT_EQ(document->history().size(), 2u);
  EXPECT_EQ(document->historyBytes(), walkedHistoryBytes(*document));
  EXPECT_EQ(document->historyBytes(), 7 * kTile);
}

// No tile is shared between steps here, so n steps hold 4n tiles. Three steps are 12: a limit of
// 12 keeps them, while 11 drops the oldest and leaves 8. With a limit of 0 two steps still remain,
// so the history may exceed its limit at that floor.
TEST(DocumentHistoryTest, ByteLimitBindsAtEveryHistoryLength) {
  struct Case {
    std::string name;
    std::int64_t limitTiles;
    int commits;
    std::size_t steps;
  };
  // Each commit rewrites all four tiles of the canvas.
  const Case cases[] = {
      {"everything fits", 100, 3, 4},
      {"three steps fit exactly", 12, 2, 3},
      {"three steps are one too many", 11, 2, 2},
      {"short histories are trimmed too", 9, 9, 2},
      {"never below two steps", 0, 4, 2},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    auto document = whiteDocument(clock);
    document->setMaxUndoBytes(c.limitTiles * kTile);
    for (int i = 0; i < c.commits; ++i) {
      fillBottom(*document, static_cast<std::uint8_t>(i));
      document->commit("Filter " + std::to_string(i));
    }
    EXPECT_EQ(document->history().size(), c.steps) << c.name;
    EXPECT_EQ(document->cursor(), static_cast<int>(c.steps) - 1) << c.name;
    EXPECT_EQ(document->history().back().name, "Filter " + std::to_string(c.commits - 1)) << c.name;
    EXPECT_EQ(document->historyBytes(), static_cast<std::int64_t>(c.steps) * 4 * kTile) << c.name;
    EXPECT_EQ(document->historyBytes(), walkedHistoryBytes(*document)) << c.name;
  }
}

// A merge adds no step but can add tiles, so the byte limit has to be applied after it too.
TEST(DocumentHistoryTest, AMergeThatGrowsTheHistoryIsTrimmed) {
  FakeClock clock;
  auto document = whiteDocument(clock);
  document->setMaxUndoBytes(9 * kTile);
  fillBottom(*document, 1);
  document->commit("Fill");
  touch(*document, 1, 1, 2);
  document->commit("Filter", "filter");
  ASSERT_EQ(document->history().size(), 3u);
  // Open and Fill hold four tiles each and the first "Filter" commit adds one, which is exactly
  // the limit.
  EXPECT_EQ(document->historyBytes(), 9 * kTile);

  clock.advance(0.5);
  // After the merge the "Filter" step owns four tiles instead of one. The total would be 12, above
  // 9, so "Open" is dropped and 8 remain. The cursor moves from 2 to 1 because the step it stands
  // on has shifted.
  fillBottom(*document, 3);  // the live preview now rewrites the whole canvas
  document->commit("Filter", "filter");
  EXPECT_EQ(stepNames(*document), (std::vector<std::string>{"Fill", "Filter"}));
  EXPECT_EQ(document->cursor(), 1);
  EXPECT_EQ(document->historyBytes(), 8 * kTile);
}

// The kept count of distinct tiles equals a fresh walk after every kind of history change.
TEST(DocumentHistoryTest, KeptTileCountEqualsAFreshWalk) {
  FakeClock clock;
  auto document = whiteDocument(clock, 600, 300);
  const TileGrid grid = document->grid();
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(LumatelLayer::pixelLayer("Inner", grid));
  group.children[0].mask = TileSet(grid);
  document->layers().push_back(group);
  // Without this, an undo to the original "Open" step would bring back a tree without the group,
  // and the fixed indices in rasterToEdit would reach past its layers.
  document->resetHistory();  // every step and snapshot from here on holds the group
  document->setMaxUndoSteps(6);
  document->setMaxUndoBytes(14 * kTile);

  // A fixed seed, so that the same build repeats the same operations and a failure can be run
  // again.
  SeededRandom random(7);
  auto pick = [&](int n) {
    // Gives 0 to n - 1; n must not be 0, which holds for the history size since at least one step
    // is kept.
    return static_cast<int>(random.next() % static_cast<std::uint64_t>(n));
  };
  // The return type has to be spelled out as a reference; otherwise the lambda would return a copy
  // and the edits would never reach the document. The reference is used at once, before a restore
  // can replace the tree it points into.
  auto rasterToEdit = [&]() -> TileSet& {
    switch (pick(3)) {
      case 0:
        return *document->layers()[0].pixels;
      case 1:
        return *document->layers()[1].children[0].pixels;
      default:
        return *document->layers()[1].children[0].mask;
    }
  };
  for (int op = 0; op < 400; ++op) {
    const int kind = pick(10);
    switch (kind) {
      case 0:
      case 1:
        // Left uncommitted on purpose: the live tree may hold tiles no step has, and the count
        // must ignore them until a commit.
        rasterToEdit().setPixel(pick(600), pick(300), {1, 2, 3, 4});
        break;
      case 2:
        rasterToEdit().fillAll({9, 9, 9, static_cast<std::uint8_t>(pick(256))});
        break;
      case 3:
        document->commit("Step");
        break;
      case 4:
        // Advances by 0, 0.8, 1.6 or 2.4 seconds, so some commits fall inside the merge window and
        // some outside; the random name and key break up further runs.
        clock.advance(pick(4) * 0.8);
        document->commit(pick(2) ? "Drag" : "Nudge", pick(2) ? "a" : "b");
        break;
      case 5:
        pick(2) ? document->undo() : document->redo();
        break;
      case 6:
        document->jump(pick(static_cast<int>(document->history().size())));
        break;
      case 7:
        document->revertToLastCommit();
        break;
      case 8:
        // Restores the first snapshot two times out of three once there is one. Its tiles may have
        // left the history by then and must be counted again when the restore adds a step.
        if (document->snapshots().empty() || pick(3) == 0) {
          document->takeSnapshot("S");
        } else {
          document->restoreSnapshot(document->snapshots()[0].id);
        }
        break;
      default:
        // Limits from 0 to 19 tiles reach both extremes: hardly any trimming, and trimming down to
        // the two-step floor.
        document->setMaxUndoBytes(pick(20) * kTile);
        break;
    }
    // Compared after each operation, so the message names the very one that made the kept count
    // drift.
    ASSERT_EQ(document->historyBytes(), walkedHistoryBytes(*document))
        << "after operation " << op << " of kind " << kind;
  }
  document->resetHistory();
  EXPECT_EQ(document->historyBytes(), walkedHistoryBytes(*document));
}

TEST(DocumentHistoryTest, SnapshotsSurviveTrimmingAndRestoreExactly) {
  FakeClock clock;
  auto document = whiteDocument(clock);
  touch(*document, 7, 7, 70);
  document->setSelection(Selection::all(512, 512));
  document->commit("Before");
  const std::uint64_t kept = document->fingerprint();
  const SelectionPtr keptSelection = document->selection();
  const std::int64_t changes = document->changeCount();
  document->takeSnapshot("Kept");
  EXPECT_EQ(document->changeCount(), changes);
  ASSERT_EQ(document->snapshots().size(), 1u);
  const Uuid id = document->snapshots()[0].id;
  EXPECT_EQ(document->snapshots()[0].name, "Kept");

  document->setSelection(nullptr);
  // The values run from 0 to 69 while the snapshot holds 70 at this pixel, so none of these
  // strokes can be mistaken for the snapshot's state.
  for (int i = 0; i < 70; ++i) {
    touch(*document, 7, 7, static_cast<std::uint8_t>(i));  // the snapshot's own tile, each time
    document->commit("Brush Stroke");
  }
  ASSERT_EQ(document->history().front().name, "Brush Stroke")
      << "the steps of the snapshot's time are gone";
  // Leaves two steps to redo, so the restore can be seen to drop them.
  document->undo();
  document->undo();
  const std::uint64_t shown = document->fingerprint();
  const int cursor = document->cursor();
  const std::int64_t before = document->changeCount();

  document->restoreSnapshot(id);
  EXPECT_EQ(document->fingerprint(), kept);
  EXPECT_EQ(document->selection(), keptSelection);
  // Restoring a snapshot raises the change count by two, although it adds only one step.
  EXPECT_EQ(document->changeCount(), before + 2);
  EXPECT_EQ(document->cursor(), cursor + 1);
  // The steps up to the cursor number cursor + 1, and the restore adds its own.
  EXPECT_EQ(document->history().size(), static_cast<std::size_t>(cursor) + 2) << "redo steps gone";
  EXPECT_EQ(document->history().back().name, "Snapshot: Kept");
  EXPECT_FALSE(document->canRedo());

  touch(*document, 7, 7, 1);  // a write after the restore leaves the snapshot intact
  document->commit("Brush Stroke");
  // The first undo takes back the stroke, the second the restore itself, which is an ordinary step
  // in the history.
  document->undo();
  document->undo();
  EXPECT_EQ(document->fingerprint(), shown) << "undoing the restore shows the earlier state";
  document->restoreSnapshot(id);
  EXPECT_EQ(document->fingerprint(), kept);

  const std::int64_t settled = document->changeCount();
  const std::size_t steps = document->history().size();
  // Unknown ids are ignored by both calls: no step, no change and no snapshot lost.
  document->restoreSnapshot(Uuid::random());
  document->deleteSnapshot(Uuid::random());
  EXPECT_EQ(document->changeCount(), settled);
  EXPECT_EQ(document->history().size(), steps);
  EXPECT_EQ(document->snapshots().size(), 1u);
  document->takeSnapshot("Second");
  document->deleteSnapshot(id);
  ASSERT_EQ(document->snapshots().size(), 1u);
  EXPECT_EQ(document->snapshots()[0].name, "Second");
}

TEST(DocumentHistoryTest, RestoresRedrawEveryTileAndReportGridChanges) {
  FakeClock clock;
  auto document = whiteDocument(clock);  // 2 x 2 tiles
  int gridChanges = 0;
  // The callback counts into a local variable, which is set back to 0 before each case.
  document->setOnGridChange([&] { ++gridChanges; });
  touch(*document, 1, 1, 1);
  document->commit("Brush Stroke");
  LumatelDocumentTestAccess::resize(*document, 600, 300);  // 3 x 2 tiles
  document->commit("Canvas Size");
  document->takeDirtyTiles();

  struct Case {
    std::string name;
    std::function<void(LumatelDocument&)> restore;
    int gridChanges;
    std::vector<int> dirty;
  };
  // The cases run in order on one document, each starting from the step the one before it left.
  // The history is Open and Brush Stroke at 512 x 512, then Canvas Size at 600 x 300, with the
  // cursor on the last.
  const Case cases[] = {
      {"undo to another size", [](LumatelDocument& d) { d.undo(); }, 1, range(4)},
      {"undo to the same size", [](LumatelDocument& d) { d.undo(); }, 0, range(4)},
      {"jump to another size", [](LumatelDocument& d) { d.jump(2); }, 1, range(6)},
      {"revert at the same size", [](LumatelDocument& d) { d.revertToLastCommit(); }, 0, range(6)},
      {"revert after a resize",
       [](LumatelDocument& d) {
         // The resize is not committed, so the revert has to restore the grid as well. Exactly one
         // grid report is expected for the resize and the revert together.
         LumatelDocumentTestAccess::resize(d, 100, 100);
         d.revertToLastCommit();
       },
       1, range(6)},
      {"redo at the last step", [](LumatelDocument& d) { d.redo(); }, 0, {}},
  };
  for (const Case& c : cases) {
    gridChanges = 0;
    c.restore(*document);
    EXPECT_EQ(gridChanges, c.gridChanges) << c.name;
    EXPECT_EQ(document->takeDirtyTiles(), c.dirty) << c.name;
  }
  EXPECT_EQ(document->width(), 600);
}

// The cache is keyed by layer id, so entries of deleted layers would pile up unless something
// drops them. Commits, redo, revert and an explicit prune are each checked to keep only ids found
// in the live tree, groups included.
TEST(DocumentHistoryTest, RenderCacheLosesLayersThatLeftTheTree) {
  FakeClock clock;
  auto document = whiteDocument(clock);
  const TileGrid grid = document->grid();
  LumatelLayer fill(Uuid::random(), "Color Fill 1", LumatelLayerKind::fill);
  LumatelLayer group(Uuid::random(), "Group 1", LumatelLayerKind::group);
  LumatelLayer inner(Uuid::random(), "Inner", LumatelLayerKind::shape);
  group.children.push_back(inner);
  document->layers().push_back(fill);
  document->layers().push_back(group);
  document->commit("New Layers");

  RenderCache& cache = document->cache();
  // Caches a raster and an effect for both layers by id alone, even if a layer is not in the tree
  // at that moment. The last check makes use of this.
  auto cacheAll = [&] {
    for (const Uuid& id : {fill.id, inner.id}) {
      cache.raster(id, "f", [&] { return TileSet(grid); });
      cache.effect(id, "e", [&] { return std::optional<TileSet>(TileSet(grid)); });
    }
  };
  cacheAll();
  document->commit("Nothing");
  EXPECT_EQ(cache.rasterCount(), 2u) << "layers inside groups are live";

  // Index 0 is the white bottom layer, 1 the fill and 2 the group.
  document->layers().erase(document->layers().begin() + 1);  // delete the fill layer
  document->commit("Delete Layer");
  EXPECT_EQ(cache.rasterCount(), 1u);
  EXPECT_EQ(cache.effectCount(), 1u);

  document->undo();  // the fill layer is back and builds its rasters again
  cacheAll();
  EXPECT_EQ(cache.rasterCount(), 2u);
  document->redo();
  EXPECT_EQ(cache.rasterCount(), 1u);
  EXPECT_EQ(cache.effectCount(), 1u);

  document->layers().pop_back();  // the group, uncommitted
  // No commit or restore has run since the group was removed, so the prune is asked for directly.
  // It goes by the live tree, not by the last step, which still has the group.
  document->pruneCache();
  EXPECT_EQ(cache.rasterCount(), 0u);
  document->revertToLastCommit();
  // Caches the fill layer too, though the reverted tree does not contain it. The second revert
  // changes no layer but still prunes, leaving only the entry of the inner shape.
  cacheAll();
  document->revertToLastCommit();
  EXPECT_EQ(cache.rasterCount(), 1u);
}

}  // namespace
}  // namespace lumatel
