/*
 * Checks how a LumatelDocument comes into being and how it keeps track of its tiles. Documents are
 * built from a size, from a list of layers and from a pixel buffer, and their layers, active id
 * and initial history are compared with what was asked for. Further tests cover which tiles a
 * marked rectangle touches, which changes alter the fingerprint, and how a captured state shares
 * tiles with the live document until one is written. Each test builds its own documents; most run
 * a table of cases whose name is printed on failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/PixelLimits.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/DocumentTestSupport.h"

namespace lumatel {
namespace {

// Gives 0 up to count - 1, which for a canvas of six tiles is the list of all its tile indices in
// the ascending order takeDirtyTiles uses.
std::vector<int> range(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(i);
  return out;
}

// A fully transparent tile may be left out of a set as a null pointer, so this counts the tiles
// that really hold memory, not the cells of the grid.
int presentTiles(const TileSet& set) {
  int count = 0;
  for (const TilePtr& tile : set.tiles()) count += tile ? 1 : 0;
  return count;
}

// Every pixel of every tile (beyond the canvas edge too) holds the bytes.
bool everyPixelIs(const TileSet& set, const RGBA8& bytes) {
  // An absent tile fails at once, so this suits only fills that make every tile present. The inner
  // loop steps through the whole tile buffer, four bytes to a pixel.
  for (const TilePtr& tile : set.tiles()) {
    if (!tile) return false;
    for (std::size_t i = 0; i < kTileBytes; i += 4) {
      if (tile->pixels()[i] != bytes[0] || tile->pixels()[i + 1] != bytes[1] ||
          tile->pixels()[i + 2] != bytes[2] || tile->pixels()[i + 3] != bytes[3]) {
        return false;
      }
    }
  }
  return true;
}

TEST(LumatelDocumentTest, NewPictures) {
  struct Case {
    std::string name;
    // Wide and signed, so that zero and negative sizes can be passed in. Both are raised to 1: the
    // row with 0 and -5 expects a canvas of 1 by 1.
    std::int64_t width, height;
    // Having a background at all decides the layer's name, even when it is clear; without one the
    // layer is called "Layer 1".
    std::optional<OmbrelColor> background;
    int expectedWidth, expectedHeight, cols;
    std::string layer;
    // Counts tiles present, not cells: a clear 300 by 300 background has a grid of 2 by 2 but
    // stores 0 tiles, while 600 by 300 filled takes 3 columns times 2 rows, so 6.
    int tiles;
    // Stored bytes are premultiplied by alpha. White at alpha 0.5 gives 0.5 * 255 = 127.5, rounded
    // to 128, in the colour bytes as well as in alpha.
    std::optional<RGBA8> pixel;
  };
  const Case cases[] = {
      {"no size", 0, -5, std::nullopt, 1, 1, 1, "Layer 1", 0, std::nullopt},
      {"one column", 256, 10, std::nullopt, 256, 10, 1, "Layer 1", 0, std::nullopt},
      {"a second column one pixel wide", 257, 10, std::nullopt, 257, 10, 2, "Layer 1", 0,
       std::nullopt},
      {"transparent background", 300, 300, OmbrelColor::clear, 300, 300, 2, "Background", 0,
       std::nullopt},
      {"opaque red", 300, 300, OmbrelColor(1, 0, 0, 1), 300, 300, 2, "Background", 4,
       RGBA8{255, 0, 0, 255}},
      {"half-transparent white", 600, 300, OmbrelColor(1, 1, 1, 0.5), 600, 300, 3, "Background", 6,
       RGBA8{128, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    LumatelDocument document(c.width, c.height, 150, c.background);
    EXPECT_EQ(document.width(), c.expectedWidth) << c.name;
    EXPECT_EQ(document.height(), c.expectedHeight) << c.name;
    EXPECT_EQ(document.grid().cols(), c.cols) << c.name;
    EXPECT_EQ(document.dpi(), 150) << c.name;
    ASSERT_EQ(document.layers().size(), 1u) << c.name;
    const LumatelLayer& layer = document.layers()[0];
    EXPECT_EQ(layer.name, c.layer) << c.name;
    EXPECT_EQ(layer.kind, LumatelLayerKind::pixel) << c.name;
    EXPECT_EQ(document.activeID(), layer.id) << c.name;
    // This has to be an ASSERT, because the lines after it dereference the pixels.
    ASSERT_TRUE(layer.pixels) << c.name;
    EXPECT_EQ(layer.pixels->grid(), document.grid()) << c.name;
    EXPECT_EQ(presentTiles(*layer.pixels), c.tiles) << c.name;
    if (c.pixel) {
      EXPECT_TRUE(everyPixelIs(*layer.pixels, *c.pixel)) << c.name;
    }

    EXPECT_EQ(document.selection(), nullptr) << c.name;
    // Filling the background during construction must not leave tiles marked; a new document
    // starts with nothing to sync.
    EXPECT_TRUE(document.dirtyTiles().empty()) << c.name;
    // The opening state is itself the first history entry, with the cursor on it. That is why
    // there is one entry and yet nothing to undo or redo.
    ASSERT_EQ(document.history().size(), 1u) << c.name;
    EXPECT_EQ(document.history()[0].name, "Open") << c.name;
    EXPECT_EQ(document.cursor(), 0) << c.name;
    EXPECT_EQ(document.changeCount(), 0) << c.name;
    EXPECT_TRUE(document.snapshots().empty()) << c.name;
    EXPECT_FALSE(document.canUndo()) << c.name;
    EXPECT_FALSE(document.canRedo()) << c.name;
    EXPECT_EQ(document.undoName(), std::nullopt) << c.name;
    EXPECT_EQ(document.redoName(), std::nullopt) << c.name;
    EXPECT_EQ(document.maxUndoSteps(), 60) << c.name;
    EXPECT_EQ(document.maxUndoBytes(), 2'000'000'000) << c.name;
  }
  // Sizes that are too large throw instead of being clamped like those that are too small. The
  // first is one past the side limit; the second asks for 1.6 billion pixels.
  EXPECT_THROW(LumatelDocument(kMaxPixelSide + 1, 1), PixelSizeError);
  EXPECT_THROW(LumatelDocument(40000, 40000), PixelSizeError);
}

TEST(LumatelDocumentTest, DecodedLayers) {
  const TileGrid grid(300, 200);
  // Built once and passed to several cases, so that the ids are known beforehand and can be
  // compared after the document has taken the layers.
  const std::vector<LumatelLayer> three = {LumatelLayer::pixelLayer("A", grid),
                                           LumatelLayer::pixelLayer("B", grid),
                                           LumatelLayer::pixelLayer("C", grid)};
  // An id that belongs to no layer. The document keeps it rather than falling back to the top
  // layer, so code that reads activeID can't count on finding a layer for it.
  const Uuid stranger = Uuid::random();
  struct Case {
    std::string name;
    std::vector<LumatelLayer> layers;
    std::optional<Uuid> active;
    std::vector<std::string> names;
    // A function rather than a plain id, because in the empty-list case the layer is made by the
    // document and its id is unknown until then.
    std::function<Uuid(const LumatelDocument&)> expectedActive;
  };
  const Case cases[] = {
      {"empty list",
       {},
       std::nullopt,
       {"Layer 1"},
       [](const LumatelDocument& d) { return d.layers()[0].id; }},
      {"no active id: the top layer",
       three,
       std::nullopt,
       {"A", "B", "C"},
       [](const LumatelDocument& d) { return d.layers()[2].id; }},
      {"an active id",
       three,
       three[1].id,
       {"A", "B", "C"},
       [&](const LumatelDocument&) { return three[1].id; }},
      {"an id outside the tree is kept",
       three,
       stranger,
       {"A", "B", "C"},
       [&](const LumatelDocument&) { return stranger; }},
  };
  for (const Case& c : cases) {
    const LumatelDocument document(300, 200, 300, c.layers, c.active);
    std::vector<std::string> names;
    for (const LumatelLayer& layer : document.layers()) names.push_back(layer.name);
    EXPECT_EQ(names, c.names) << c.name;
    EXPECT_EQ(document.activeID(), c.expectedActive(document)) << c.name;
    EXPECT_EQ(document.dpi(), 300) << c.name;
    EXPECT_EQ(document.history().size(), 1u) << c.name;
    EXPECT_EQ(document.layers()[0].pixels->grid(), document.grid()) << c.name;
  }
}

TEST(LumatelDocumentTest, Picture) {
  // At 300 pixels wide the buffer spans two tile columns, which leaves the second one fully
  // transparent.
  RGBABuffer picture(300, 40);
  // Four bytes to a pixel, so 4 * 7 + 3 = 31 is the alpha byte of the pixel at x 7.
  picture.row(5)[4 * 7 + 3] = 200;  // one visible pixel, in the first tile only
  const LumatelDocument document(picture, 240, "Photo");
  EXPECT_EQ(document.width(), 300);
  EXPECT_EQ(document.height(), 40);
  EXPECT_EQ(document.dpi(), 240);
  ASSERT_EQ(document.layers().size(), 1u);
  const LumatelLayer& layer = document.layers()[0];
  EXPECT_EQ(layer.name, "Photo");
  EXPECT_EQ(layer.kind, LumatelLayerKind::pixel);
  EXPECT_EQ(layer.opacity, 1);
  EXPECT_EQ(document.activeID(), layer.id);
  EXPECT_EQ(presentTiles(*layer.pixels), 1);  // the transparent tile stays absent
  EXPECT_EQ(layer.pixels->pixel(7, 5)[3], 200);
  EXPECT_EQ(document.history()[0].name, "Open");
}

TEST(LumatelDocumentTest, DirtyTiles) {
  // Three columns by two rows, numbered row by row: 0 to 2 on top, 3 to 5 below.
  LumatelDocument document(600, 300);
  document.markAllDirty();
  EXPECT_EQ(document.takeDirtyTiles(), range(6));
  // The second call must find nothing, because taking the tiles clears the marks. The table below
  // relies on this, as its rows share one document.
  EXPECT_TRUE(document.takeDirtyTiles().empty());

  struct Case {
    std::string name;
    IRect rect;
    std::vector<int> tiles;
  };
  // Rectangles are half-open and clipped to the canvas, so one that starts at x 600 on a canvas
  // 600 wide touches nothing. The one at (520, 250) lies in column 2 and covers rows 250 to 259;
  // the border at 256 splits it between tile 2 and tile 2 + 3 = 5. A rectangle of zero width marks
  // nothing even inside the canvas.
  const Case cases[] = {
      {"wholly outside", {600, 0, 50, 50}, {}},
      {"above the canvas", {0, -60, 50, 50}, {}},
      {"empty", {10, 10, 0, 5}, {}},
      {"inside one tile", {10, 10, 5, 5}, {0}},
      {"across a column border", {250, 10, 10, 5}, {0, 1}},
      {"across a row border", {520, 250, 10, 10}, {2, 5}},
      {"clipped to the canvas", {-100, -100, 1000, 1000}, range(6)},
  };
  for (const Case& c : cases) {
    document.markDirty(c.rect);
    EXPECT_EQ(document.takeDirtyTiles(), c.tiles) << c.name;
  }

  // Tiles from another writer join those already marked, in ascending order.
  document.markDirty(IRect{300, 0, 1, 1});
  const std::vector<int> touched = {4, 0, 4};
  document.markDirty(touched);
  EXPECT_EQ(document.takeDirtyTiles(), (std::vector<int>{0, 1, 4}));
}

TEST(LumatelDocumentTest, FingerprintFollowsThePicture) {
  // Each change gets a fresh document, so no row inherits the effect of an earlier one.
  auto make = [] {
    const TileGrid grid(300, 200);
    std::vector<LumatelLayer> layers = {LumatelLayer::pixelLayer("A", grid),
                                        LumatelLayer::pixelLayer("B", grid)};
    layers[0].pixels->setPixel(3, 3, {10, 20, 30, 255});
    // Without an active id the top layer B becomes active, so switching to layer 0 in the table is
    // a real change that the fingerprint must still ignore.
    return std::make_unique<LumatelDocument>(300, 200, 72, layers, std::nullopt);
  };
  struct Change {
    std::string name;
    std::function<void(LumatelDocument&)> apply;
    // True for what belongs to the picture: layers, their order and the canvas size. Resolution,
    // selection, active layer and history must leave the fingerprint as it was.
    bool changes;
  };
  const Change changes[] = {
      {"layer name", [](LumatelDocument& d) { d.layers()[1].name = "Z"; }, true},
      {"pixels",
       [](LumatelDocument& d) {
         d.layers()[1].pixels->setPixel(0, 0, {1, 1, 1, 1});
       },
       true},
      {"order", [](LumatelDocument& d) { std::swap(d.layers()[0], d.layers()[1]); }, true},
      {"canvas size", [](LumatelDocument& d) { LumatelDocumentTestAccess::resize(d, 300, 201); },
       true},
      {"dpi", [](LumatelDocument& d) { d.setDpi(300); }, false},
      {"selection", [](LumatelDocument& d) { d.setSelection(Selection::all(300, 200)); }, false},
      {"active layer", [](LumatelDocument& d) { d.setActiveID(d.layers()[0].id); }, false},
      {"history", [](LumatelDocument& d) { d.commit("Step"); }, false},
  };
  for (const Change& change : changes) {
    std::unique_ptr<LumatelDocument> document = make();
    // Before and after are taken from the same document, so layer ids, which may differ between
    // documents, play no part in the comparison.
    const std::uint64_t before = document->fingerprint();
    change.apply(*document);
    EXPECT_EQ(document->fingerprint() != before, change.changes) << change.name;
  }
}

TEST(LumatelDocumentTest, CaptureSharesFrozenTilesAndCopiesNone) {
  LumatelDocument document(300, 200, 72, OmbrelColor::white);
  // A nested layer is included because capture has to freeze tiles inside groups too, not just
  // those at the top level.
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(LumatelLayer::pixelLayer("Inner", document.grid()));
  // Gives the inner layer a tile in cell 0; without a visible pixel there might be none to freeze,
  // and the frozen check below would follow a null pointer.
  group.children[0].pixels->setPixel(5, 5, {9, 9, 9, 9});
  document.layers().push_back(group);
  document.setSelection(Selection::all(300, 200));

  const LumatelDocument::State state = document.capture();
  EXPECT_EQ(state.grid, document.grid());
  EXPECT_EQ(state.active, document.activeID());
  EXPECT_EQ(state.selection, document.selection());
  EXPECT_EQ(state.dpi, 72);
  // The tile pointers are compared, not the pixels: the state must hold the very same tile as the
  // document.
  EXPECT_EQ(state.layers[0].pixels->tile(0), document.layers()[0].pixels->tile(0));
  EXPECT_TRUE(state.layers[0].pixels->tile(0)->frozen());
  EXPECT_TRUE(state.layers[1].children[0].pixels->tile(0)->frozen());

  // Writing to a frozen tile makes the document's layer switch to its own copy first, so the
  // captured state keeps the white pixel and the nines in the group.
  document.layers()[0].pixels->setPixel(1, 1, {1, 2, 3, 4});
  document.layers()[1].children[0].pixels->setPixel(5, 5, {0, 0, 0, 0});
  EXPECT_EQ(state.layers[0].pixels->pixel(1, 1), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(state.layers[1].children[0].pixels->pixel(5, 5), (RGBA8{9, 9, 9, 9}));
  // Only the written tile parts ways. Tile 1 was not touched and stays shared, so an edit after a
  // capture costs one tile, not the whole layer.
  EXPECT_NE(state.layers[0].pixels->tile(0), document.layers()[0].pixels->tile(0));
  EXPECT_EQ(state.layers[0].pixels->tile(1), document.layers()[0].pixels->tile(1));
}

}  // namespace
}  // namespace lumatel
