/*
 * Checks the undo history: a list of named steps beginning with "Open", and a cursor on the step
 * last committed or restored. A commit freezes the live tiles and adds a step that shares whatever
 * did not change, so the memory counted is that of distinct tiles across all steps. Undo, redo and
 * revert rebuild the layers from a step, which means layer references taken earlier no longer
 * belong to the document. Two limits, on steps and on bytes, drop the oldest steps but leave at
 * least two once there are two.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/tests/PaintTestSupport.h"

namespace lumatel {
namespace {

// Signed, to match historyBytes and the byte limits it is compared with.
constexpr std::int64_t kTile = static_cast<std::int64_t>(kTileBytes);

using Access = OmbrelDocumentTestAccess;

TEST(OmbrelHistoryTest, CommitUndoAndRedoMoveTheCursorAndCountChanges) {
  OmbrelDocument document(300, 200);
  EXPECT_FALSE(document.canUndo());
  EXPECT_FALSE(document.canRedo());
  EXPECT_EQ(document.undoName(), std::nullopt);
  EXPECT_EQ(document.redoName(), std::nullopt);
  // The depth counts the steps before the cursor, so the opening step alone gives 0.
  EXPECT_EQ(document.undoDepth(), 0);
  EXPECT_EQ(document.changeCount(), 0);
  EXPECT_EQ(Access::stepNames(document), std::vector<std::string>{"Open"});

  document.commit("Stroke");
  EXPECT_TRUE(document.canUndo());
  EXPECT_EQ(document.undoName(), "Stroke");
  EXPECT_EQ(document.changeCount(), 1);

  // Undo raises the change count instead of lowering it: the count tells that the document
  // changed, not where in the history it stands.
  document.undo();
  EXPECT_EQ(document.undoDepth(), 0);
  EXPECT_EQ(document.redoName(), "Stroke");
  EXPECT_EQ(document.changeCount(), 2);
  document.undo();  // on the first step: nothing, no change counted
  EXPECT_EQ(document.changeCount(), 2);

  document.redo();
  EXPECT_EQ(document.changeCount(), 3);
  document.redo();  // on the last step
  EXPECT_EQ(document.changeCount(), 3);

  // A commit after an undo loses the redo step.
  document.commit("Fill");
  document.undo();
  // The cursor is on "Stroke" here, so "Fill" is cut off before "Erase" is added. The count has
  // now gone 4 for "Fill", 5 for the undo and 6 for "Erase".
  document.commit("Erase");
  EXPECT_FALSE(document.canRedo());
  EXPECT_EQ(Access::stepNames(document), (std::vector<std::string>{"Open", "Stroke", "Erase"}));
  EXPECT_EQ(document.undoDepth(), 2);

  // perform commits whether or not the edit changed anything.
  bool ran = false;
  document.perform("Nothing", [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(document.undoName(), "Nothing");
  EXPECT_EQ(document.changeCount(), 7);

  // A fresh history keeps the change count.
  document.resetHistory();
  EXPECT_EQ(Access::stepNames(document), std::vector<std::string>{"Open"});
  EXPECT_FALSE(document.canUndo());
  EXPECT_EQ(document.changeCount(), 7);
}

// A limit of n undo steps keeps n + 1 entries, since the oldest one is only a state to return to.
// Limits below 1 act as 1, so five commits leave "Step 4" and "Step 5".
TEST(OmbrelHistoryTest, StepLimit) {
  struct Case {
    const char* name;
    int maxSteps;
    int commits;
    std::size_t entries;
    const char* oldest;
  };
  const Case cases[] = {
      {"default, one commit short of the limit", 100, 100, 101, "Open"},
      {"default, the 101st commit drops Open", 100, 101, 101, "Step 1"},
      {"no steps still keeps one to undo", 0, 5, 2, "Step 4"},
      {"a negative limit too", -3, 5, 2, "Step 4"},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(10, 10);
    document.setMaxUndoSteps(c.maxSteps);
    for (int i = 1; i <= c.commits; ++i) document.commit("Step " + std::to_string(i));
    const std::vector<std::string> names = Access::stepNames(document);
    EXPECT_EQ(names.size(), c.entries) << c.name;
    EXPECT_EQ(names.front(), c.oldest) << c.name;
    EXPECT_EQ(document.undoDepth(), static_cast<int>(c.entries) - 1) << c.name;
    EXPECT_FALSE(document.canRedo()) << c.name;
    // Steps dropped by the limit remain in the change count.
    EXPECT_EQ(document.changeCount(), c.commits) << c.name;
  }
}

// A step holds only the tiles it changed: everything else is shared with the steps before.
TEST(OmbrelHistoryTest, SharedTilesCountOnce) {
  OmbrelDocument document(700, 200, 72, OmbrelColor::white);  // 3 x 1 tiles of background
  // Three background tiles; the empty layer above holds none and adds nothing.
  EXPECT_EQ(document.historyBytes(), 3 * kTile);

  Layer& background = *document.layers()[0];
  // Column 300 is in tile 1. The opening step has frozen that tile, so the dab lands in a new copy
  // that only the live layer holds.
  paintPixel(document, background, 300, 10, {1, 2, 3, 255});  // one dab in tile 1
  EXPECT_EQ(document.historyBytes(), 3 * kTile);  // live tiles no step holds do not count
  document.commit("Dab");
  // Tiles 0 and 2 are shared by both steps and tile 1 exists in two versions: 2 + 2 = 4.
  EXPECT_EQ(document.historyBytes(), 4 * kTile);

  // A copy shares its source's tiles.
  document.duplicateLayer(0);
  document.commit("Duplicate");
  EXPECT_EQ(document.historyBytes(), 4 * kTile);

  // Undoing and redoing moves no tile in or out.
  document.undo();
  document.redo();
  EXPECT_EQ(document.historyBytes(), 4 * kTile);
  // The kept count must match one made from scratch by walking the steps.
  EXPECT_EQ(document.historyBytes(), Access::walkedHistoryBytes(document));
}

// The byte limit holds however short the history is, and never trims below two steps.
TEST(OmbrelHistoryTest, ByteLimitBoundsMemoryAtEveryLength) {
  // Each fill brings three new tiles and shares none with the step before, so n steps take 3n
  // tiles. Three steps fit a limit of nine tiles exactly; one byte less and the oldest has to go.
  struct Case {
    const char* name;
    std::int64_t maxBytes;
    int fills;
    std::vector<std::string> steps;
  };
  // Every fill rewrites the whole 3-tile canvas; "Open" holds the white background.
  const Case cases[] = {
      {"room for everything",
       30 * kTile,
       5,
       {"Open", "Fill 1", "Fill 2", "Fill 3", "Fill 4", "Fill 5"}},
      {"room for three canvases", 9 * kTile, 5, {"Fill 3", "Fill 4", "Fill 5"}},
      {"just under three canvases", 9 * kTile - 1, 5, {"Fill 4", "Fill 5"}},
      {"no room keeps two steps", 0, 5, {"Fill 4", "Fill 5"}},
      {"two steps are never trimmed", 0, 1, {"Open", "Fill 1"}},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(700, 200, 72, OmbrelColor::white);
    document.setMaxUndoBytes(c.maxBytes);
    for (int i = 1; i <= c.fills; ++i) {
      // The factor i gives each fill its own colour, so no two steps hold the same picture.
      document.fillLayer(*document.layers()[0], OmbrelColor{0.1 * i, 0, 0, 1});
      document.commit("Fill " + std::to_string(i));
    }
    EXPECT_EQ(Access::stepNames(document), c.steps) << c.name;
    EXPECT_EQ(document.historyBytes(), static_cast<std::int64_t>(c.steps.size()) * 3 * kTile)
        << c.name;
    EXPECT_EQ(document.undoDepth(), static_cast<int>(c.steps.size()) - 1) << c.name;
  }

  // Twenty-one one-dab steps under no byte allowance end as two.
  OmbrelDocument dabs(700, 200, 72, OmbrelColor::white);
  dabs.setMaxUndoBytes(0);
  for (int i = 0; i < 21; ++i) {
    // A dab replaces tile 0 only and shares the other two, so trimming also has to work when a
    // dropped step frees just one tile.
    paintPixel(dabs, *dabs.layers()[0], i, 0, {0, 0, 0, 255});
    dabs.commit("Dab");
  }
  EXPECT_EQ(Access::stepNames(dabs).size(), 2u);
}

// The kept count equals a fresh walk of every step after every kind of history change.
TEST(OmbrelHistoryTest, KeptTileCountEqualsAFreshWalk) {
  OmbrelDocument document(600, 300, 72, OmbrelColor::white);
  document.setMaxUndoSteps(6);
  // The canvas has 3 x 2 = 6 tiles, so 14 tiles hold two fully painted canvases and little more.
  // Together with the low step limit this makes trimming frequent.
  document.setMaxUndoBytes(14 * kTile);
  SeededRandom random(11);
  // Gives a number from 0 to n - 1. n must not be 0, so the stack has to keep at least one layer
  // throughout the run.
  const auto pick = [&](int n) {
    return static_cast<int>(random.next() % static_cast<std::uint64_t>(n));
  };
  for (int op = 0; op < 300; ++op) {
    const int layerCount = static_cast<int>(document.layers().size());
    // Looked up again in each round, because undo, redo and revert replace the layer objects.
    Layer& layer = *document.layers()[static_cast<std::size_t>(pick(layerCount))];
    switch (pick(9)) {
      case 0:
      case 1:
        paintPixel(document, layer, pick(600), pick(300), {1, 2, 3, 4});
        break;
      case 2:
        document.fillLayer(layer, OmbrelColor{0, 0, 1, pick(2) ? 1.0 : 0.5});
        break;
      case 3:
      case 4:
        document.commit("Step");
        break;
      case 5:
        pick(2) ? document.undo() : document.redo();
        break;
      case 6:
        document.revertToLastCommit();
        break;
      case 7:
        // Both arms of the conditional must be void, as deleteLayer's is, so the cast drops what
        // duplicateLayer returns.
        pick(2) ? static_cast<void>(document.duplicateLayer(pick(layerCount)))
                : document.deleteLayer(pick(layerCount));
        break;
      default:
        // A new limit from 8 to 17 tiles; lowering it can trim the history at once, without a
        // commit.
        document.setMaxUndoBytes((8 + pick(10)) * kTile);
        break;
    }
    ASSERT_EQ(document.historyBytes(), Access::walkedHistoryBytes(document)) << "op " << op;
    // A tile held by a step but not frozen could be painted on in place, which would alter the
    // past.
    ASSERT_TRUE(Access::historyIsFrozen(document)) << "op " << op;
  }
}

TEST(OmbrelHistoryTest, UndoRedoAndRevertRoundTrips) {
  OmbrelDocument document(600, 300, 150, OmbrelColor::white);
  const std::uint64_t opened = document.fingerprint();
  Layer& ink = *document.layers()[1];
  paintPixel(document, ink, 10, 10, {9, 9, 9, 255});
  document.commit("Stroke 1");
  const std::uint64_t first = document.fingerprint();
  // Keeps hold of the tile of the first step, to show below that later painting leaves its bytes
  // alone.
  const TilePtr committedTile = document.layers()[1]->tiles()[0];

  // Painting the same tile again copies the frozen one; the first step keeps its pixels.
  paintPixel(document, *document.layers()[1], 11, 10, {8, 8, 8, 255});
  document.addLayer("Top");
  document.setSelection(Selection::all(600, 300));
  document.commit("Stroke 2");
  const std::uint64_t second = document.fingerprint();
  EXPECT_NE(document.layers()[1]->tiles()[0], committedTile);
  // This is the alpha of pixel (11, 10): four bytes per pixel along the row, plus ten whole rows.
  // The second stroke put 255 there, but only in its own copy.
  EXPECT_EQ(committedTile->pixels()[11 * 4 + 10 * kTileRowBytes + 3], 0);

  struct Step {
    const char* action;
    std::uint64_t fingerprint;
    std::size_t layers;
    int active;
    bool selected;
    std::int64_t changeCount;
  };
  const auto act = [&](const std::string& action) {
    if (action == "undo") document.undo();
    if (action == "redo") document.redo();
    if (action == "revert") document.revertToLastCommit();
  };
  // The rows run in order, each from where the one before left the document. Two commits precede
  // them, so the count starts at 2 and the four moves bring it to 6; reverting adds nothing. The
  // layer count, active index and selection are restored along with the pixels.
  const Step steps[] = {
      {"undo", first, 2, 1, false, 3},   {"undo", opened, 2, 1, false, 4},
      {"redo", first, 2, 1, false, 5},   {"redo", second, 3, 2, true, 6},
      {"revert", second, 3, 2, true, 6},
  };
  for (const Step& s : steps) {
    act(s.action);
    EXPECT_EQ(document.fingerprint(), s.fingerprint) << s.action << " " << s.changeCount;
    EXPECT_EQ(document.layers().size(), s.layers) << s.action << " " << s.changeCount;
    EXPECT_EQ(document.activeIndex(), s.active) << s.action << " " << s.changeCount;
    EXPECT_EQ(document.selection() != nullptr, s.selected) << s.action << " " << s.changeCount;
    EXPECT_EQ(document.changeCount(), s.changeCount) << s.action;
    EXPECT_EQ(document.dpi(), 150);
  }

  // Reverting throws away uncommitted edits of pixels, settings and the stack.
  const Uuid inkID = document.layers()[1]->id();
  const Layer* before = document.layers()[1].get();
  paintPixel(document, *document.layers()[1], 500, 200, {1, 1, 1, 255});
  document.layers()[1]->opacity = 0.25;
  document.deleteLayer(2);
  document.setDpi(300);
  document.revertToLastCommit();
  EXPECT_EQ(document.fingerprint(), second);
  // The resolution is not part of the fingerprint, so it needs its own check.
  EXPECT_EQ(document.dpi(), 150);
  EXPECT_EQ(document.changeCount(), 6);
  // Layers come back as new objects with the same identity.
  EXPECT_NE(document.layers()[1].get(), before);
  // Code that must find a layer again after a restore has to go by its identifier, since a pointer
  // goes stale.
  EXPECT_EQ(document.layers()[1]->id(), inkID);
  EXPECT_EQ(document.index(inkID), 1);
}

TEST(OmbrelHistoryTest, RestoringAnotherGridCallsBackOnce) {
  OmbrelDocument document(300, 200, 72, OmbrelColor::white);
  int calls = 0;
  document.setOnGridChange([&] { ++calls; });
  document.commit("Same size");
  document.undo();
  EXPECT_EQ(calls, 0);
  // Moves back to the newest step, so that the next commit adds to the history instead of
  // replacing "Same size".
  document.redo();

  Access::resize(document, 600, 100);
  document.commit("Canvas Size");
  document.undo();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(document.width(), 300);
  EXPECT_EQ(document.height(), 200);
  for (const LayerPtr& layer : document.layers()) EXPECT_EQ(layer->grid(), document.grid());
  // The indices refer to the restored grid of 2 x 1 tiles; none may be left from the wider one,
  // which has 3.
  EXPECT_EQ(document.takeDirtyTiles(), allTileIndices(2));
  document.redo();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(document.takeDirtyTiles(), allTileIndices(3));
}

TEST(OmbrelHistoryTest, DirtyTilesAreHandedOverInAscendingOrder) {
  OmbrelDocument document(1000, 600);  // 4 x 3 tiles
  EXPECT_TRUE(document.takeDirtyTiles().empty());
  Layer& layer = document.activeLayer();
  // Column 900 is in tile column 3 and row 550 in tile row 2, so the index is 2 * 4 + 3 = 11.
  paintPixel(document, layer, 900, 550, {1, 1, 1, 255});  // tile 11
  paintPixel(document, layer, 10, 300, {1, 1, 1, 255});   // tile 4
  paintPixel(document, layer, 11, 300, {1, 1, 1, 255});   // tile 4 again
  document.markDirty({250, -10, 20, 20});                 // tiles 0 and 1
  EXPECT_EQ(document.takeDirtyTiles(), (std::vector<int>{0, 1, 4, 11}));
  // Taking the tiles also clears the set, so each mark is handed over once.
  EXPECT_TRUE(document.takeDirtyTiles().empty());

  // Committing marks nothing; every restore marks every tile.
  document.commit("Dots");
  EXPECT_TRUE(document.takeDirtyTiles().empty());
  // The unary plus turns each lambda into a plain function pointer, giving the list one element
  // type. The order matters too: undo needs the "Dots" step, and redo needs the undo before it.
  for (const auto& restore :
       {+[](OmbrelDocument& d) { d.undo(); }, +[](OmbrelDocument& d) { d.redo(); },
        +[](OmbrelDocument& d) { d.revertToLastCommit(); }}) {
    restore(document);
    EXPECT_EQ(document.takeDirtyTiles(), allTileIndices(12));
    EXPECT_TRUE(document.takeDirtyTiles().empty());
  }
}

}  // namespace
}  // namespace lumatel
