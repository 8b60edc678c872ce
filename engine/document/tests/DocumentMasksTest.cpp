// Layer masks: the four ways a new mask starts, deleting and the mask switch, inverting, baking
// into the pixels and selecting what a mask shows, on a canvas whose right tile is cut short,
// with the version steps, the dirty tiles and undo.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/tests/LayerEditFixture.h"

namespace lumatel {
namespace {

using namespace edittest;

// Two tiles: the left one 256 x 200, the right one 44 x 200; both end beyond the canvas.
constexpr int kWidth = 300, kHeight = 200;
// Index 0 is the left tile, x 0 to 255, and index 1 the right one, x 256 to 299. The two-element
// `tiles` arrays in the cases below follow this order.
const TileGrid kGrid(kWidth, kHeight);
const IRect kBox{20, 30, 100, 80};  // inside the left tile
const RGBA8 kRed{255, 0, 0, 255};

// A mask pixel carries its hidden amount in all four bytes, 0 showing the layer and 255 hiding it,
// so comparing whole pixels with this also checks the colour bytes. The amount must lie in 0 to
// 255, as the cast would wrap a larger one.
RGBA8 hidden(int v) {
  const auto b = static_cast<std::uint8_t>(v);
  return {b, b, b, b};
}

// One layer "Masked" holding the rasters, locked: no mask operation looks at the lock.
struct MaskDocument {
  std::shared_ptr<LumatelDocument> document;
  Uuid id;

  // The rasters are taken by value, so a test can keep its own TileSet and compare it with the
  // record after an edit.
  explicit MaskDocument(std::optional<TileSet> mask,
                        LumatelLayerKind kind = LumatelLayerKind::pixel,
                        std::optional<TileSet> pixels = solid(kGrid, kRed)) {
    LumatelLayer layer = namedLayer("Masked", kind);
    layer.pixels = std::move(pixels);
    layer.mask = std::move(mask);
    // The switch starts off even when there is a mask. That lets a test tell an edit that turns it
    // on from one that leaves it as it was.
    layer.maskEnabled = false;
    layer.isLocked = true;
    // The id has to be read before the next statement moves the layer away.
    id = layer.id;
    document = documentOf(kWidth, kHeight, layersOf(std::move(layer)));
  }

  const LumatelLayer& record() const { return recordOf(*document, id); }
  // This takes the dirty tiles instead of just looking at them, so a call judges what became dirty
  // since the last take. A second call straight after the first finds none and returns false.
  bool allDirty() { return static_cast<int>(document->takeDirtyTiles().size()) == kGrid.count(); }
};

// True when every byte of the tile outside the canvas part is `value`.
bool beyondCanvasIs(const Tile& tile, const IRect& part, std::uint8_t value) {
  // The loop walks the whole tile, not its canvas part. For the right tile, 44 x 200, it checks
  // columns 44 to 255 of the upper 200 rows and the full width of the rows below.
  for (int ty = 0; ty < kTileSize; ++ty) {
    for (int tx = 0; tx < kTileSize; ++tx) {
      // Tile coordinates start at the tile's own corner, so the part's width and height are enough
      // and its x and y are not needed.
      if (tx < part.w && ty < part.h) continue;
      for (int c = 0; c < 4; ++c) {
        if (tile.row(ty)[tx * 4 + c] != value) return false;
      }
    }
  }
  return true;
}

// A mask hiding the left tile by the amount (every byte), with no right tile.
TileSet leftTileHidden(std::uint8_t amount) {
  TileSet mask(kGrid);
  // The tile has to be made first, since a new TileSet holds none. The fill covers all its bytes,
  // including the rows below the canvas, and the right tile stays missing, which reads as hiding
  // nothing.
  std::memset(mask.writable(0).pixels(), amount, kTileBytes);
  return mask;
}

// The layer starts with an old mask hiding 77 on the left, an amount that no plain case expects,
// so anything left over from it would show up in the pixel check.
TEST(DocumentMasks, NewMasksStartAsAsked) {
  enum class Hides { nothing, everything, unselected, selected };
  struct Case {
    const char* name;
    NewMask how;
    SelectionPtr selection;
    LumatelLayerKind kind;
    Hides hides;
    // A tile that would hide nothing is expected to be missing, not stored as zeros. Hiding the
    // box therefore leaves the right tile out, while revealing it needs that tile, whose pixels
    // are all unselected. An empty list means both are missing.
    bool tiles[2];  // which tiles the new mask holds
  };
  const SelectionPtr box = rectSelection(kWidth, kHeight, kBox);
  const SelectionPtr soft = featheredSelection(kWidth, kHeight, kBox, 5);
  const Case cases[] = {
      {"reveal all", NewMask::revealAll, box, LumatelLayerKind::pixel, Hides::nothing, {}},
      {"hide all, on a group",
       NewMask::hideAll,
       nullptr,
       LumatelLayerKind::group,
       Hides::everything,
       {true, true}},
      {"reveal the selection",
       NewMask::revealSelection,
       box,
       LumatelLayerKind::pixel,
       Hides::unselected,
       {true, true}},
      {"hide the selection, on text",
       NewMask::hideSelection,
       box,
       LumatelLayerKind::text,
       Hides::selected,
       {true, false}},
      {"reveal a feathered selection",
       NewMask::revealSelection,
       soft,
       LumatelLayerKind::pixel,
       Hides::unselected,
       {true, true}},
      {"hide a feathered selection",
       NewMask::hideSelection,
       soft,
       LumatelLayerKind::pixel,
       Hides::selected,
       {true, false}},
      {"reveal without a selection",
       NewMask::revealSelection,
       nullptr,
       LumatelLayerKind::pixel,
       Hides::nothing,
       {}},
      {"hide without a selection",
       NewMask::hideSelection,
       nullptr,
       LumatelLayerKind::pixel,
       Hides::nothing,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskDocument masked(leftTileHidden(77), c.kind);  // replaced, and switched on
    masked.document->setSelection(c.selection);

    masked.document->addMask(masked.id, c.how);
    const LumatelLayer& record = masked.record();
    ASSERT_TRUE(record.mask);
    const TileSet& mask = *record.mask;
    EXPECT_TRUE(record.maskEnabled);
    EXPECT_EQ(record.version, 1);
    EXPECT_TRUE(masked.allDirty());
    for (int index = 0; index < kGrid.count(); ++index) {
      const TilePtr& tile = mask.tile(index);
      // This has to stop the case on a mismatch, because the tile is looked into just below.
      ASSERT_EQ(tile != nullptr, c.tiles[index]) << "tile " << index;
      if (tile) {
        // Hiding everything fills the tile to its very end. Masks made from a selection leave 0
        // beyond the canvas, even when revealing, where the unselected pixels inside the canvas
        // hide 255.
        EXPECT_TRUE(
            beyondCanvasIs(*tile, kGrid.rect(index), c.hides == Hides::everything ? 255 : 0));
      }
    }
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      // Without a selection the 0 has no effect on the result: those cases expect nothing or
      // everything to be hidden.
      const int s = c.selection ? c.selection->value(x, y) : 0;
      // Soft edges carry over in proportion. Where the feathered selection holds 100, hiding the
      // selection hides 100 and revealing it hides 255 - 100 = 155.
      const int v = c.hides == Hides::nothing      ? 0
                    : c.hides == Hides::everything ? 255
                    : c.hides == Hides::selected   ? s
                                                   : 255 - s;
      return mask.pixel(x, y) == hidden(v);
    });
  }
}

// A selection the model made for another canvas size is read as cut or padded at the top-left.
TEST(DocumentMasks, SelectionsOfAnotherSizeAreCutOrPadded) {
  struct Case {
    int side;
    NewMask how;
  };
  // A side of 120 is shorter than both canvas sides and has to be padded as unselected, while 500
  // is longer than both and has to be cut, which leaves the whole canvas selected.
  const Case cases[] = {{120, NewMask::revealSelection},
                        {120, NewMask::hideSelection},
                        {500, NewMask::revealSelection},
                        {500, NewMask::hideSelection}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " " + std::string(rawValue(c.how)));
    MaskDocument masked(std::nullopt);
    masked.document->setSelection(Selection::all(c.side, c.side));
    masked.document->addMask(masked.id, c.how);
    const TileSet& mask = *masked.record().mask;
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      const bool selected = x < c.side && y < c.side;
      // Hiding hides the selected pixels and revealing hides the others, so one comparison serves
      // both. With side 120, pixel (150, 50) is not selected: revealing gives false == false, so
      // it hides 255, and hiding gives false == true, so it hides 0.
      const bool hides = selected == (c.how == NewMask::hideSelection);
      return mask.pixel(x, y) == hidden(hides ? 255 : 0);
    });
  }
}

TEST(DocumentMasks, DeletingKeepsTheSwitchAndAddingTurnsItOn) {
  MaskDocument masked(leftTileHidden(200));
  masked.document->deleteMask(masked.id);
  EXPECT_FALSE(masked.record().mask);
  // The fixture set the switch off and deleting must not touch it. The add further down has to
  // turn it on, which is a second version step.
  EXPECT_FALSE(masked.record().maskEnabled);
  EXPECT_EQ(masked.record().version, 1);
  EXPECT_TRUE(masked.allDirty());

  masked.document->addMask(masked.id, NewMask::revealAll);
  ASSERT_TRUE(masked.record().mask);
  EXPECT_TRUE(masked.record().maskEnabled);
  EXPECT_EQ(masked.record().version, 2);

  // An id no layer has changes no layer, but the canvas still redraws.
  const std::uint64_t before = masked.document->fingerprint();
  for (const auto& edit : std::vector<std::function<void(LumatelDocument&, const Uuid&)>>{
           [](LumatelDocument&d, const Uuid&id) { d.addMask(id, NewMask::hideAll); },
           [](LumatelDocument&d, const Uuid&id) { d.deleteMask(id); }}) {
    // Without this the tiles left dirty by the edit before would make the check below pass on
    // their own.
    masked.document->takeDirtyTiles();
    edit(*masked.document, Uuid::random());
    EXPECT_EQ(masked.document->fingerprint(), before);
    EXPECT_EQ(masked.record().version, 2);
    EXPECT_TRUE(masked.allDirty());
  }
}

TEST(DocumentMasks, InvertingTurnsTheHiddenAmountsAround) {
  // The left tile hides 100 with colour bytes that differ from it, and everything at (5, 5).
  TileSet mixed(kGrid);
  // Just the left tile is written, so the right one stays missing. The amount is the fourth byte:
  // inverting must take 255 - 100 = 155 from there and write it to all four bytes, ignoring the 1,
  // 2 and 3.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kTileSize; ++x) mixed.setPixel(x, y, {1, 2, 3, 100});
  }
  mixed.setPixel(5, 5, hidden(255));
  struct Case {
    const char* name;
    TileSet start;
    std::function<int(int, int)> hiddenAfter;  // by one inversion
    // A mask hiding everything inverts to one hiding nothing, whose tiles are dropped. A missing
    // tile inverts to a full one, so the empty mask gains both.
    bool tiles[2];
  };
  const Case cases[] = {
      {"no tiles", TileSet(kGrid), [](int, int) { return 255; }, {true, true}},
      {"hide all", solid(kGrid, hidden(255)), [](int, int) { return 0; }, {false, false}},
      {"mixed",
       mixed,
       [](int x, int y) { return x == 5 && y == 5 ? 0 : (x < kTileSize ? 155 : 255); },
       {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document gets a copy of the start mask. The original is read again at the end of the
    // loop, so an edit that wrote through tiles shared with it would spoil the comparison.
    MaskDocument masked(c.start);
    masked.document->invertMask(masked.id);
    const LumatelLayer& record = masked.record();
    EXPECT_FALSE(record.maskEnabled) << "the switch stays";
    EXPECT_EQ(record.version, 1);
    EXPECT_TRUE(masked.allDirty());
    for (int index = 0; index < kGrid.count(); ++index) {
      const TilePtr& tile = record.mask->tile(index);
      ASSERT_EQ(tile != nullptr, c.tiles[index]) << "tile " << index;
      if (tile) {
        // Inverting must stay inside the canvas: a tile made from a missing one hides 255 on the
        // canvas and still holds 0 outside it.
        EXPECT_TRUE(beyondCanvasIs(*tile, kGrid.rect(index), 0));
      }
    }
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      return record.mask->pixel(x, y) == hidden(c.hiddenAfter(x, y));
    });

    // Twice gives the hidden amounts back, every byte now holding the amount.
    masked.document->invertMask(masked.id);
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      // Comparing with the start's alpha and not its whole pixel is needed for the mixed mask: {1,
      // 2, 3, 100} goes to 155 and comes back as 100 in all four bytes.
      return masked.record().mask->pixel(x, y) == hidden(c.start.alpha(x, y));
    });
  }
}

TEST(DocumentMasks, ApplyingBakesTheMaskIntoThePixelsAndRemovesIt) {
  // This copy stays with the test. Its tile pointers show later which tiles the layer still shares
  // with it and which were replaced.
  const TileSet pixels = solid(kGrid, kRed);
  TileSet mask(kGrid);
  mask.setPixel(5, 5, hidden(128));
  mask.setPixel(6, 5, hidden(255));
  mask.writable(1);  // present, hiding nothing
  MaskDocument masked(mask, LumatelLayerKind::pixel, pixels);
  masked.document->applyMask(masked.id);

  const LumatelLayer& record = masked.record();
  EXPECT_FALSE(record.mask);
  EXPECT_FALSE(record.maskEnabled) << "a switched-off mask is baked too";
  EXPECT_EQ(record.version, 1);
  EXPECT_TRUE(masked.allDirty());
  forEveryPixel(kWidth, kHeight, [&](int x, int y) {
    const RGBA8 p = record.pixels->pixel(x, y);
    // Hiding 128 keeps 255 - 128 = 127 of 255. Colour and alpha shrink together because the pixels
    // hold colour multiplied by alpha.
    if (y == 5 && x == 5) return p == RGBA8{127, 0, 0, 127};
    if (y == 5 && x == 6) return p == RGBA8{0, 0, 0, 0};
    return p == kRed;
  });
  EXPECT_NE(record.pixels->tile(0), pixels.tile(0)) << "the shared tile was copied first";
  EXPECT_EQ(record.pixels->tile(1), pixels.tile(1)) << "nothing hidden there: not copied";
  // The test's own raster must still show the unmasked red, so baking cannot have written into the
  // shared tile.
  EXPECT_EQ(pixels.pixel(5, 5), kRed);

  // A pixel tile that is not there stays away under a hiding mask tile.
  TileSet leftOnly = solid(kGrid, kRed);
  leftOnly.setTile(1, nullptr);
  // The mask has both tiles but the pixels just the left one, so baking meets a mask tile with no
  // pixels under it.
  MaskDocument sparse(solid(kGrid, hidden(255)), LumatelLayerKind::pixel, leftOnly);
  sparse.document->applyMask(sparse.id);
  EXPECT_FALSE(sparse.record().pixels->tile(1));
  EXPECT_EQ(sparse.record().pixels->pixel(10, 10), (RGBA8{0, 0, 0, 0}));
}

TEST(DocumentMasks, OperationsThatNeedAMaskLeaveALayerWithoutOneAlone) {
  using Edit = std::function<void(LumatelDocument&, const Uuid&)>;
  const Edit edits[] = {
      [](LumatelDocument& d, const Uuid& id) { d.invertMask(id); },
      [](LumatelDocument& d, const Uuid& id) { d.applyMask(id); },
      [](LumatelDocument& d, const Uuid& id) { d.selectMask(id); },
  };
  struct Case {
    const char* name;
    std::optional<TileSet> mask;
    LumatelLayerKind kind;
    bool unknownID;
    bool applies;  // only applying needs a pixel layer
  };
  const Case cases[] = {
      {"no mask", std::nullopt, LumatelLayerKind::pixel, false, false},
      {"unknown id", leftTileHidden(90), LumatelLayerKind::pixel, true, false},
      {"text with a mask", leftTileHidden(90), LumatelLayerKind::text, false, true},
      {"group with a mask", leftTileHidden(90), LumatelLayerKind::group, false, true},
  };
  for (std::size_t e = 0; e < std::size(edits); ++e) {
    for (const Case& c : cases) {
      // Index 1 is the applying edit, so this line depends on the order of `edits`. The text and
      // group cases are skipped for inverting and selecting, which do not ask for a pixel layer.
      if (c.applies && e != 1) continue;
      SCOPED_TRACE(std::string(c.name) + ", edit " + std::to_string(e));
      // Text and group layers get the fixture's red pixels as well. Applying is thus refused for
      // the layer's kind, not for want of a raster.
      MaskDocument masked(c.mask, c.kind);
      const SelectionPtr selection = rectSelection(kWidth, kHeight, kBox);
      masked.document->setSelection(selection);
      const std::uint64_t before = masked.document->fingerprint();
      edits[e](*masked.document, c.unknownID ? Uuid::random() : masked.id);
      EXPECT_EQ(masked.document->fingerprint(), before);
      EXPECT_EQ(masked.record().version, 0);
      // The selection must be the same object as before, not an equal one made anew.
      EXPECT_EQ(masked.document->selection(), selection);
      EXPECT_TRUE(masked.document->dirtyTiles().empty());
    }
  }
}

TEST(DocumentMasks, SelectingAMaskSelectsWhatItShows) {
  TileSet leftHalf(kGrid);
  // The edge at x = 150 falls inside the left tile, so one tile holds both hidden and shown
  // pixels, while the right tile stays missing and has to count as shown.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) leftHalf.setPixel(x, y, hidden(255));
  }
  struct Case {
    const char* name;
    TileSet mask;
    // The selected amount is 255 minus the hidden one, so hiding 128 selects 127.
    std::optional<int> selectedLeft, selectedRight;  // none: no selection at all
  };
  const Case cases[] = {
      {"left half hidden", leftHalf, 0, 255},
      {"half hidden everywhere", solid(kGrid, hidden(128)), 127, 127},
      {"everything hidden", solid(kGrid, hidden(255)), std::nullopt, std::nullopt},
      {"no tiles", TileSet(kGrid), 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskDocument masked(c.mask);
    // An earlier selection is in place to show that the mask's replaces it and is not combined
    // with it: the empty mask must select the whole canvas, not the box.
    masked.document->setSelection(rectSelection(kWidth, kHeight, kBox));
    const std::uint64_t before = masked.document->fingerprint();

    masked.document->selectMask(masked.id);
    const SelectionPtr& selection = masked.document->selection();
    EXPECT_EQ(masked.document->fingerprint(), before);
    EXPECT_EQ(masked.record().version, 0);
    EXPECT_TRUE(masked.document->dirtyTiles().empty());
    // A mask that shows nothing leaves no selection at all, not one full of zeros. The case ends
    // here because the amounts below have no value to read.
    if (!c.selectedLeft) {
      EXPECT_FALSE(selection);
      continue;
    }
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->width(), kWidth);
    EXPECT_EQ(selection->height(), kHeight);
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      return selection->value(x, y) == (x < kWidth / 2 ? *c.selectedLeft : *c.selectedRight);
    });
  }
}

TEST(DocumentMasks, UndoTakesEachMaskEditBack) {
  using Edit = std::function<void(LumatelDocument&, const Uuid&)>;
  struct Case {
    const char* name;
    Edit edit;
  };
  const Case cases[] = {
      {"add", [](LumatelDocument& d, const Uuid& id) { d.addMask(id, NewMask::revealSelection); }},
      {"delete", [](LumatelDocument& d, const Uuid& id) { d.deleteMask(id); }},
      {"invert", [](LumatelDocument& d, const Uuid& id) { d.invertMask(id); }},
      {"apply", [](LumatelDocument& d, const Uuid& id) { d.applyMask(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskDocument masked(leftTileHidden(100));
    masked.document->setSelection(rectSelection(kWidth, kHeight, kBox));
    // The history starts afresh after the selection is set, so the step taken back is the edit's
    // and not the setup's.
    masked.document->resetHistory();
    const std::uint64_t before = masked.document->fingerprint();
    c.edit(*masked.document, masked.id);
    expectUndoneAndRedone(*masked.document, before);
  }

  // The selection is not part of the picture's fingerprint: undo brings the old one back.
  MaskDocument masked(leftTileHidden(100));
  const SelectionPtr box = rectSelection(kWidth, kHeight, kBox);
  masked.document->setSelection(box);
  masked.document->resetHistory();
  // The left tile hides 100, so the new selection holds 155 there and 255 on the right, in place
  // of the box.
  masked.document->selectMask(masked.id);
  EXPECT_NE(masked.document->selection(), box);
  // The selection change is committed as a step of its own before undo is asked to take it back.
  masked.document->commit("Select Mask");
  masked.document->undo();
  EXPECT_EQ(masked.document->selection(), box);
}

}  // namespace
}  // namespace lumatel
