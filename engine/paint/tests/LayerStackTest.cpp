/*
 * Checks the operations that reorder, add, remove and combine a document's layers, and those that
 * clear pixels. Each case builds a stack with stackOf(), bottom layer first, paints straight into
 * tiles with paintRect(), runs one or more operations and compares layer order, active index,
 * pixels and dirty tiles. Tiles are shared between layers and committed steps and are copied
 * before a write once frozen, so several cases keep an old pointer or fingerprint to prove that
 * the earlier pixels survive. The last case runs random operations against a plain list of IDs
 * that serves as the model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/tests/PaintTestSupport.h"

namespace lumatel {
namespace {

// Shared by the stacks built here, since a document refuses a layer on a different grid. Tiles
// count row by row: 0 to 2 on top, 3 to 5 below.
const TileGrid kGrid(600, 300);  // 3 x 2 tiles

// Named layers on the grid, bottom first, the active one given.
std::unique_ptr<OmbrelDocument> stackOf(const std::vector<std::string>& names, int active) {
  std::vector<LayerPtr> layers;
  // The layers start without pixels, and building the document marks no tile dirty.
  for (const std::string& name : names) layers.push_back(std::make_shared<Layer>(name, kGrid));
  return std::make_unique<OmbrelDocument>(600, 300, 72, std::move(layers), active);
}

// A rectangle of one colour painted into a layer through writableTile().
void paintRect(Layer& layer, const IRect& rect, const OmbrelColor& color) {
  // Tiles hold premultiplied bytes, so opaque red at half alpha is stored as {128, 0, 0, 128}.
  const RGBA8 bytes = premultipliedBytes(color);
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) {
      // The tile is looked up for each pixel, so a rectangle may cross tile edges, but it must lie
      // on the canvas because nothing clips it here. Going through writableTile() gives a private
      // copy of a frozen tile. The document is not told, so painting this way marks nothing dirty.
      Tile& tile = layer.writableTile(layer.grid().index(static_cast<int>(x), static_cast<int>(y)));
      // The bytes replace what was there and are not blended with it.
      std::memcpy(tile.row(static_cast<int>(y % kTileSize)) + (x % kTileSize) * 4, bytes.data(), 4);
    }
  }
}

std::vector<Uuid> ids(const OmbrelDocument& document) {
  std::vector<Uuid> out;
  for (const LayerPtr& layer : document.layers()) out.push_back(layer->id());
  return out;
}

TEST(LayerStackTest, AddedLayersTakeTheFirstFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> stack;
    int active;
    std::optional<std::string> given;
    std::optional<int> at;
    std::string added;
    int position;
  };
  // The expected numbers fit a search that starts at the layer count and goes up: "Background" and
  // "Layer 1" give 2, which is free, while "Layer 2" and "Layer 3" start at 2 and end at 4,
  // although 1 is free too. Without a place the new layer goes just above the active one; a given
  // place is clamped to the stack, so 9 becomes 2 and -4 becomes 0.
  const Case cases[] = {
      {"two layers", {"Layer 1", "Layer 2"}, 0, {}, {}, "Layer 3", 1},
      {"background and one", {"Background", "Layer 1"}, 1, {}, {}, "Layer 2", 2},
      {"one layer named Layer 1", {"Layer 1"}, 0, {}, {}, "Layer 2", 1},
      {"numbers taken above the count", {"Layer 2", "Layer 3"}, 1, {}, {}, "Layer 4", 2},
      {"given name and place", {"A", "B", "C"}, 2, "Ink", 1, "Ink", 1},
      {"a place beyond the top", {"A", "B"}, 0, "Ink", 9, "Ink", 2},
      {"a place below the bottom", {"A", "B"}, 1, "Ink", -4, "Ink", 0},
  };
  for (const Case& c : cases) {
    auto document = stackOf(c.stack, c.active);
    const LayerPtr layer = document->addLayer(c.given, c.at);
    EXPECT_EQ(layer->name, c.added) << c.name;
    EXPECT_EQ(document->layers()[static_cast<std::size_t>(c.position)], layer) << c.name;
    EXPECT_EQ(document->activeIndex(), c.position) << c.name;
    EXPECT_TRUE(layer->isEmpty()) << c.name;
    // An empty new layer cannot change the picture, so nothing needs redrawing.
    EXPECT_TRUE(document->dirtyTiles().empty()) << c.name;
  }
}

TEST(LayerStackTest, InsertedLayersBecomeActive) {
  auto document = stackOf({"A", "B"}, 0);
  const auto layer = std::make_shared<Layer>("Lent", kGrid);
  // Place 7 is clamped to the top, index 2. Unlike addLayer(), this marks every tile, even though
  // the layer given here is empty.
  document->insertLayer(layer, 7);
  EXPECT_EQ(layerNames(*document), (std::vector<std::string>{"A", "B", "Lent"}));
  EXPECT_EQ(document->activeIndex(), 2);
  EXPECT_EQ(document->takeDirtyTiles(), allTileIndices(6));

  EXPECT_THROW(document->insertLayer(layer, 0), std::invalid_argument);
  EXPECT_THROW(document->insertLayer(nullptr, 0), std::invalid_argument);
  // A 300 x 600 grid also has six tiles, so comparing tile counts would not be enough to refuse
  // it.
  EXPECT_THROW(document->insertLayer(std::make_shared<Layer>("Odd", TileGrid(300, 600)), 0),
               std::invalid_argument);
  // The refused calls must leave the stack as it was.
  EXPECT_EQ(document->layers().size(), 3u);
}

TEST(LayerStackTest, DuplicatesShareFrozenTiles) {
  auto document = stackOf({"Paper", "Ink"}, 0);
  Layer& ink = *document->layers()[1];
  paintRect(ink, {250, 0, 20, 20}, OmbrelColor{1, 0, 0, 1});
  ink.isLocked = true;
  ink.isVisible = false;
  ink.isClipping = true;
  ink.alphaLocked = true;
  ink.opacity = 0.3;
  ink.blendMode = BlendMode::screen;

  // The source is not the active layer, yet its copy lands directly above it and becomes active.
  const LayerPtr copy = document->duplicateLayer(1);
  EXPECT_EQ(layerNames(*document), (std::vector<std::string>{"Paper", "Ink", "Ink copy"}));
  EXPECT_EQ(document->activeIndex(), 2);
  EXPECT_NE(copy->id(), ink.id());
  // The lock is the one property that is not carried over, so the copy can be edited at once.
  // Visibility, clipping, locked alpha, opacity and blend mode are.
  EXPECT_FALSE(copy->isLocked);
  EXPECT_FALSE(copy->isVisible);
  EXPECT_TRUE(copy->isClipping && copy->alphaLocked);
  EXPECT_EQ(copy->opacity, 0.3);
  EXPECT_EQ(copy->blendMode, BlendMode::screen);
  EXPECT_EQ(copy->tiles(), ink.tiles());  // the same tile objects
  for (const TilePtr& tile : ink.tiles()) {
    if (tile) {
      // Sharing is sound only while the tiles are frozen: a write through either layer must then
      // make its own copy first.
      EXPECT_TRUE(tile->frozen());
    }
  }
  EXPECT_EQ(document->takeDirtyTiles(), allTileIndices(6));

  // Painting the copy leaves the source alone.
  const std::uint64_t source = ink.fingerprint();
  paintRect(*copy, {250, 0, 20, 20}, OmbrelColor{0, 0, 1, 1});
  EXPECT_EQ(ink.fingerprint(), source);
  EXPECT_EQ(ink.pixel(255, 5), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(copy->pixel(255, 5), (RGBA8{0, 0, 255, 255}));
  // Index 3 is one past the top after the duplication. A bad index throws here, whereas
  // deleteLayer(), moveLayer() and mergeDown() ignore one.
  EXPECT_THROW(document->duplicateLayer(3), std::out_of_range);
  EXPECT_THROW(document->duplicateLayer(-1), std::out_of_range);
}

TEST(LayerStackTest, DeletingAndMoving) {
  struct Case {
    const char* name;
    std::vector<std::string> stack;
    int active;
    std::string operation;
    // The first is the layer's index; the second is the target of a move and is not used by a
    // delete.
    int a, b;
    std::vector<std::string> after;
    std::string activeAfter;
    bool dirty;
  };
  // After the active layer is deleted, the layer that drops into its place becomes active, or the
  // new top one if there is none. In every other case the active layer stays the same while its
  // index may shift: moving C from 2 to 0 pushes B from 1 to 2. A move target is clamped to the
  // stack, so moving index 2 to 9 changes nothing and must not mark tiles.
  const Case cases[] = {
      {"delete the active top layer", {"A", "B", "C"}, 2, "delete", 2, 0, {"A", "B"}, "B", true},
      {"delete the active middle layer", {"A", "B", "C"}, 1, "delete", 1, 0, {"A", "C"}, "C", true},
      {"delete below the active one", {"A", "B", "C"}, 2, "delete", 0, 0, {"B", "C"}, "C", true},
      {"delete above the active one", {"A", "B", "C"}, 0, "delete", 2, 0, {"A", "B"}, "A", true},
      {"delete outside the stack", {"A", "B", "C"}, 1, "delete", 5, 0, {"A", "B", "C"}, "B", false},
      {"move the active layer far up",
       {"A", "B", "C"},
       0,
       "move",
       0,
       10,
       {"B", "C", "A"},
       "A",
       true},
      {"move another layer", {"A", "B", "C"}, 1, "move", 2, 0, {"C", "A", "B"}, "B", true},
      {"move below the bottom", {"A", "B", "C"}, 2, "move", 2, -3, {"C", "A", "B"}, "C", true},
      {"move onto its own place", {"A", "B", "C"}, 1, "move", 2, 9, {"A", "B", "C"}, "B", false},
      {"move from outside", {"A", "B", "C"}, 1, "move", -1, 0, {"A", "B", "C"}, "B", false},
  };
  for (const Case& c : cases) {
    auto document = stackOf(c.stack, c.active);
    if (c.operation == "delete") {
      document->deleteLayer(c.a);
    } else {
      document->moveLayer(c.a, c.b);
    }
    EXPECT_EQ(layerNames(*document), c.after) << c.name;
    EXPECT_EQ(document->activeLayer().name, c.activeAfter) << c.name;
    EXPECT_EQ(document->takeDirtyTiles(), c.dirty ? allTileIndices(6) : std::vector<int>{})
        << c.name;
  }

  // The only layer is emptied, not removed.
  auto single = stackOf({"Only"}, 0);
  // Kept so that the check below can tell the same layer object from a fresh one with an equal
  // name.
  const LayerPtr only = single->layers()[0];
  paintRect(*only, {0, 0, 300, 10}, OmbrelColor::white);
  only->opacity = 0.5;
  single->deleteLayer(0);
  ASSERT_EQ(single->layers().size(), 1u);
  EXPECT_EQ(single->layers()[0], only);
  EXPECT_EQ(only->name, "Only");
  EXPECT_EQ(only->opacity, 0.5);
  // Emptying drops the tiles themselves and does not leave cleared ones behind.
  EXPECT_EQ(std::count(only->tiles().begin(), only->tiles().end(), nullptr), 6);
  EXPECT_EQ(single->takeDirtyTiles(), allTileIndices(6));
}

// The flattened picture of a document, as a hash of its bytes.
std::uint64_t picture(const OmbrelDocument& document) { return document.flattened().fingerprint(); }

int largestDifference(const RGBABuffer& a, const RGBABuffer& b) {
  int largest = 0;
  // The loop runs over the bytes of the first buffer, so both must have the same size.
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    largest = std::max(largest, std::abs(int{a.data()[i]} - int{b.data()[i]}));
  }
  return largest;
}

TEST(LayerStackTest, MergeDownKeepsThePicture) {
  struct Case {
    const char* name;
    double lowerOpacity;
    bool lowerVisible;
    BlendMode lowerMode;
    bool lowerClipping;
    double upperOpacity;
    bool upperVisible;
    BlendMode upperMode;
    bool upperClipping;
  };
  // The cases vary what the merge has to work into the pixels: opacity and visibility of both
  // layers, the upper blend mode and clipping. The lower layer's own mode and clipping act on what
  // lies beneath it, so they cannot be worked in and must stay on the merged layer.
  const Case cases[] = {
      {"plain layers", 1, true, BlendMode::normal, false, 1, true, BlendMode::normal, false},
      {"a half-opaque lower layer", 0.5, true, BlendMode::normal, false, 1, true, BlendMode::normal,
       false},
      {"a hidden lower layer", 1, false, BlendMode::normal, false, 0.8, true, BlendMode::normal,
       false},
      {"a hidden upper layer", 0.6, true, BlendMode::normal, false, 1, false, BlendMode::normal,
       false},
      {"an upper layer clipped to a faded lower one", 0.4, true, BlendMode::normal, false, 0.7,
       true, BlendMode::multiply, true},
      {"an upper layer clipped to a hidden lower one", 1, false, BlendMode::normal, false, 1, true,
       BlendMode::normal, true},
      {"a lower layer in multiply under a clipped upper one", 0.5, true, BlendMode::multiply, false,
       1, true, BlendMode::normal, true},
      {"both members of one clipping group", 0.5, true, BlendMode::normal, true, 0.5, true,
       BlendMode::normal, true},
  };
  for (const Case& c : cases) {
    // Paper below shows whether the lower mode still acts on its backdrop, and Top above checks
    // that the layers over the merge are left in place.
    auto document = stackOf({"Paper", "Lower", "Upper", "Top"}, 2);
    Layer& paper = *document->layers()[0];
    Layer& lower = *document->layers()[1];
    Layer& upper = *document->layers()[2];
    paintRect(paper, {0, 0, 600, 300}, OmbrelColor{0.9, 0.8, 0.7, 1});
    // The two large rectangles overlap from x = 200 to 399, which leaves areas where only the
    // lower or only the upper layer has pixels.
    paintRect(lower, {100, 50, 300, 200}, OmbrelColor{0.2, 0.4, 0.9, 0.8});
    paintRect(lower, {520, 260, 40, 40}, OmbrelColor{0.5, 0.1, 0.1, 1});  // no upper tile here
    paintRect(upper, {200, 100, 300, 100}, OmbrelColor{0.9, 0.1, 0.3, 0.7});
    paintRect(*document->layers()[3], {0, 0, 50, 50}, OmbrelColor{0, 1, 0, 1});
    lower.opacity = c.lowerOpacity;
    lower.isVisible = c.lowerVisible;
    lower.blendMode = c.lowerMode;
    lower.isClipping = c.lowerClipping;
    // A lock on the lower layer does not stop the merge and stays set afterwards.
    lower.isLocked = true;
    upper.opacity = c.upperOpacity;
    upper.isVisible = c.upperVisible;
    upper.blendMode = c.upperMode;
    upper.isClipping = c.upperClipping;
    const Uuid lowerID = lower.id();
    // Taken before the merge, as the picture to compare with both the merge and the later revert.
    const RGBABuffer before = document->flattened();
    const std::uint64_t upperPixels = upper.fingerprint();
    // Gives the revert at the end a step that contains both layers.
    document->commit("Painted");

    document->mergeDown(2);
    EXPECT_EQ(layerNames(*document), (std::vector<std::string>{"Paper", "Lower", "Top"})) << c.name;
    EXPECT_EQ(document->activeIndex(), 1) << c.name;
    const Layer& merged = *document->layers()[1];
    EXPECT_EQ(merged.id(), lowerID) << c.name;
    // Opacity is now part of the pixels. Keeping the old factor as well would fade them twice.
    EXPECT_EQ(merged.opacity, 1) << c.name;
    EXPECT_TRUE(merged.isVisible) << c.name;
    EXPECT_EQ(merged.blendMode, c.lowerMode) << c.name;
    EXPECT_EQ(merged.isClipping, c.lowerClipping) << c.name;
    EXPECT_TRUE(merged.isLocked) << c.name;
    // The merged pixels are bytes again before they are composited, so a byte may move by one.
    EXPECT_LE(largestDifference(document->flattened(), before), 1) << c.name;
    EXPECT_EQ(document->takeDirtyTiles(), allTileIndices(6)) << c.name;

    // The committed step still holds both layers as they were.
    document->revertToLastCommit();
    // Upper is read from the stack again because the merge took it out and the revert put it back.
    EXPECT_EQ(document->layers()[2]->fingerprint(), upperPixels) << c.name;
    // The revert must be exact, without the tolerance of one that the merge is allowed.
    EXPECT_EQ(picture(*document), before.fingerprint()) << c.name;
  }
}

TEST(LayerStackTest, MergeDownDetails) {
  auto document = stackOf({"Lower", "Upper"}, 1);
  Layer& lower = *document->layers()[0];
  Layer& upper = *document->layers()[1];
  paintRect(lower, {0, 0, 10, 10}, OmbrelColor{0, 0, 1, 1});
  // The strip runs from x = 5 to 304 and so reaches tile 1, where the lower layer has no pixels at
  // all.
  paintRect(upper, {5, 5, 300, 10}, OmbrelColor{1, 0, 0, 0.5});
  // Compared at the end with the merged layer's tile, to show that the merge makes a new tile and
  // does not write into the old one.
  const TilePtr untouched = lower.tiles()[0];

  document->mergeDown(0);  // nothing lies below the bottom layer
  document->mergeDown(2);  // nor is there a layer 2
  EXPECT_EQ(document->layers().size(), 2u);
  EXPECT_TRUE(document->dirtyTiles().empty());

  // A clipping upper layer is clipped to the lower one in the merge.
  upper.isClipping = true;
  document->mergeDown(1);
  ASSERT_EQ(document->layers().size(), 1u);
  const Layer& merged = *document->layers()[0];
  // Half red is stored as {128, 0, 0, 128}. Over opaque blue it keeps 255 - 128 = 127 of the blue,
  // which gives {128, 0, 127, 255}. At x = 20 the lower layer is clear, so the clipped red
  // disappears.
  EXPECT_EQ(merged.pixel(7, 7), (RGBA8{128, 0, 127, 255}));
  EXPECT_EQ(merged.pixel(20, 7), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(merged.tiles()[1], nullptr);  // clipped away entirely: kept sparse
  EXPECT_NE(merged.tiles()[0], untouched);
}

TEST(LayerStackTest, MergeVisibleAndFlatten) {
  auto document = stackOf({"Hidden 0", "Visible 1", "Hidden 2", "Visible 3"}, 0);
  const std::vector<LayerPtr> before = document->layers();
  for (int i : {0, 2}) before[static_cast<std::size_t>(i)]->isVisible = false;
  // Both hidden layers cover the whole canvas, so a merge that let either of them in would change
  // the picture at once.
  paintRect(*before[0], {0, 0, 600, 300}, OmbrelColor::white);
  paintRect(*before[1], {10, 10, 100, 100}, OmbrelColor{1, 0, 0, 1});
  paintRect(*before[2], {0, 0, 600, 300}, OmbrelColor{0, 1, 0, 1});
  paintRect(*before[3], {50, 50, 100, 100}, OmbrelColor{0, 0, 1, 0.5});
  before[3]->blendMode = BlendMode::multiply;
  const std::uint64_t shown = picture(*document);

  document->mergeVisible();
  // The merged layer goes to the top of the stack, above Hidden 2, which lay over one of its
  // sources. The hidden layers stay as the same objects in their old order.
  EXPECT_EQ(layerNames(*document), (std::vector<std::string>{"Hidden 0", "Hidden 2", "Merged"}));
  EXPECT_EQ(document->layers()[0], before[0]);
  EXPECT_EQ(document->layers()[1], before[2]);
  EXPECT_EQ(document->activeIndex(), 2);
  // Equality is exact here, with no tolerance: the merged layer is the only visible one, so its
  // bytes are not blended with another layer again.
  EXPECT_EQ(picture(*document), shown);
  // Only tiles with visible pixels are kept.
  const Layer& merged = *document->layers()[2];
  EXPECT_NE(merged.tiles()[0], nullptr);
  // The painted rectangles end before x = 150 and y = 150, so they touch tile 0 alone.
  EXPECT_EQ(std::count(merged.tiles().begin(), merged.tiles().end(), nullptr), 5);
  EXPECT_EQ(document->takeDirtyTiles(), allTileIndices(6));

  // One visible layer is nothing to merge.
  document->mergeVisible();
  EXPECT_EQ(document->layers().size(), 3u);
  EXPECT_TRUE(document->dirtyTiles().empty());

  // Unlike mergeVisible(), this discards the hidden layers and leaves a single one.
  document->flattenImage();
  EXPECT_EQ(layerNames(*document), std::vector<std::string>{"Background"});
  EXPECT_EQ(document->activeIndex(), 0);
  EXPECT_EQ(picture(*document), shown);
  EXPECT_EQ(document->takeDirtyTiles(), allTileIndices(6));

  // A lone hidden layer flattens to a transparent background.
  document->activeLayer().isVisible = false;
  const Uuid hiddenID = document->activeLayer().id();
  document->flattenImage();
  EXPECT_EQ(layerNames(*document), std::vector<std::string>{"Background"});
  // The new ID shows that the hidden layer was replaced and not just made visible again.
  EXPECT_NE(document->activeLayer().id(), hiddenID);
  EXPECT_TRUE(document->activeLayer().isVisible);
  EXPECT_EQ(std::count(document->activeLayer().tiles().begin(),
                       document->activeLayer().tiles().end(), nullptr),
            6);
}

// Results are sparse and zero beyond the canvas edge, as loading the flattened picture makes
// them, even where a layer holds bytes there.
TEST(LayerStackTest, FlattenedTilesMatchALoadOfTheFlattenedPicture) {
  OmbrelDocument document(300, 300, 72, OmbrelColor{0.2, 0.3, 0.4, 0.5});  // fills beyond the edge
  paintRect(document.activeLayer(), {0, 0, 20, 20}, OmbrelColor{1, 0, 0, 1});
  Layer reference("Reference", document.grid());
  // Loading the flattened picture gives the tile layout that flattenImage() has to reproduce. It
  // must be done first, while the original layers still exist.
  reference.load(document.flattened());
  document.flattenImage();
  const Layer& flat = document.activeLayer();
  for (int i = 0; i < document.grid().count(); ++i) {
    const TilePtr& got = flat.tiles()[static_cast<std::size_t>(i)];
    const TilePtr& want = reference.tiles()[static_cast<std::size_t>(i)];
    // Tiles have to be absent in the same places. The test stops on a mismatch, since the
    // comparison below reads both tiles.
    ASSERT_EQ(got == nullptr, want == nullptr) << i;
    if (got) {
      // The whole tile is compared, including the bytes past the canvas edge that no pixel query
      // would show.
      EXPECT_EQ(std::memcmp(got->pixels(), want->pixels(), kTileBytes), 0) << i;
    }
  }
}

TEST(LayerStackTest, ClearingInsideTheSelection) {
  OmbrelDocument document(600, 300);
  Layer& layer = document.activeLayer();
  paintRect(layer, {0, 0, 300, 300}, OmbrelColor{200 / 255.0, 100 / 255.0, 50 / 255.0, 1});
  document.commit("Paint");
  // The commit keeps this tile, so clearing has to work on a copy. It is read again below to prove
  // that.
  const TilePtr committed = layer.tiles()[0];
  document.takeDirtyTiles();

  std::vector<std::uint8_t> mask(600 * 300, 0);
  // The mask is one byte per pixel at y * 600 + x, so this is (10, 10), selected by about half.
  mask[10 * 600 + 10] = 128;
  mask[10 * 600 + 11] = 255;
  mask[280 * 600 + 270] = 64;  // tile 4
  mask[20 * 600 + 550] = 255;  // over the absent tile 2
  document.setSelection(Selection::fromMask(mask, 600, 300));
  document.clearLayer(layer);
  struct Expect {
    int x, y;
    RGBA8 bytes;
  };
  // A pixel keeps (255 - mask) / 255 of each byte, rounded to nearest. With mask 128, 200 becomes
  // 200 * 127 / 255 = 99.6, so 100, and alpha becomes 127. With mask 64 the factor is 191 / 255:
  // 200 becomes 150 and 50 becomes 37.
  for (const Expect e : {Expect{10, 10, {100, 50, 25, 127}}, Expect{11, 10, {0, 0, 0, 0}},
                         Expect{12, 10, {200, 100, 50, 255}}, Expect{270, 280, {150, 75, 37, 191}},
                         Expect{550, 20, {0, 0, 0, 0}}}) {
    EXPECT_EQ(layer.pixel(e.x, e.y), e.bytes) << e.x << ", " << e.y;
  }
  EXPECT_EQ(layer.tiles()[2], nullptr);                                  // absent tiles stay absent
  EXPECT_EQ(committed->pixels()[10 * kTileRowBytes + 10 * 4 + 3], 255);  // the step keeps it
  // The selected pixels lie in three tiles, but their bounding box runs from (10, 10) to (550,
  // 280), and marking follows the box.
  EXPECT_EQ(document.takeDirtyTiles(), allTileIndices(6));  // the bounds span every tile

  std::vector<std::uint8_t> corner(600 * 300, 0);
  // Pixel (5, 0) alone, so the box and the dirty marks shrink to tile 0.
  corner[5] = 255;
  document.setSelection(Selection::fromMask(corner, 600, 300));
  document.clearLayer(layer);
  EXPECT_EQ(document.takeDirtyTiles(), std::vector<int>{0});

  // Without a selection every tile goes.
  document.deselect();
  document.clearLayer(layer);
  EXPECT_TRUE(layer.isEmpty());
  EXPECT_EQ(std::count(layer.tiles().begin(), layer.tiles().end(), nullptr), 6);
  EXPECT_EQ(document.takeDirtyTiles(), allTileIndices(6));

  // Again six tiles in a different shape, which must be refused.
  Layer elsewhere("Odd", TileGrid(300, 600));
  EXPECT_THROW(document.clearLayer(elsewhere), std::invalid_argument);
}

// Whatever the stack operations do, every layer stands in the stack exactly once, in the order
// the operations say, and the active index stays inside the stack.
TEST(LayerStackTest, EveryLayerStaysExactlyOnce) {
  auto document = stackOf({"A", "B", "C"}, 1);
  // The IDs expected in the stack, bottom first. Each operation below is applied to the document
  // and repeated on this list by the plain rule it should follow.
  std::vector<Uuid> model = ids(*document);
  // A fixed seed repeats the same sequence in each run, so the operation number in a failure
  // message can be reproduced.
  SeededRandom random(5);
  const auto pick = [&](int n) {
    // Gives 0 to n - 1, so n must be positive.
    return static_cast<int>(random.next() % static_cast<std::uint64_t>(n));
  };
  for (int op = 0; op < 400; ++op) {
    const int count = static_cast<int>(model.size());
    // The range is -1 to count, which adds one bad index at each end: with three layers, -1 to 3.
    const int i = pick(count + 2) - 1;  // now and then outside the stack
    const int j = pick(count + 2) - 1;
    switch (pick(8)) {
      case 0: {
        const LayerPtr layer = document->addLayer(std::nullopt, j);
        // An added layer may go on top, so the clamp reaches count and not count - 1.
        model.insert(model.begin() + std::clamp(j, 0, count), layer->id());
        break;
      }
      case 1: {
        auto layer = std::make_shared<Layer>("Lent", kGrid);
        document->insertLayer(layer, j);
        model.insert(model.begin() + std::clamp(j, 0, count), layer->id());
        break;
      }
      case 2:
        // Guarded because duplicateLayer() throws on a bad index, which would end the test.
        if (i >= 0 && i < count) {
          model.insert(model.begin() + i + 1, document->duplicateLayer(i)->id());
        }
        break;
      case 3:
        document->deleteLayer(i);
        // The last remaining layer is emptied but kept, so the model drops nothing when count is
        // 1.
        if (i >= 0 && i < count && count > 1) model.erase(model.begin() + i);
        break;
      case 4:
        document->moveLayer(i, j);
        if (i >= 0 && i < count) {
          const Uuid moved = model[static_cast<std::size_t>(i)];
          model.erase(model.begin() + i);
          // The target counts places after the removal, hence count - 1. Moving index 0 of three
          // to 3 is clamped to 2, the end of the shortened list.
          model.insert(model.begin() + std::clamp(j, 0, count - 1), moved);
        }
        break;
      case 5:
        document->mergeDown(i);
        // The upper layer disappears and the lower one keeps its ID. Index 0 has nothing beneath
        // it and is left alone.
        if (i >= 1 && i < count) model.erase(model.begin() + i);
        break;
      case 6:
        // Hides about one layer in three, so that the merges below meet mixed stacks.
        document->layers()[static_cast<std::size_t>(pick(count))]->isVisible = pick(3) != 0;
        break;
      default: {
        std::vector<Uuid> hidden;
        for (const LayerPtr& layer : document->layers()) {
          if (!layer->isVisible) hidden.push_back(layer->id());
        }
        if (pick(4) == 0) {
          document->flattenImage();
          // Flattening makes a layer with a new ID, which the model cannot predict and has to read
          // back.
          model = ids(*document);
        } else if (count - static_cast<int>(hidden.size()) >= 2) {
          document->mergeVisible();
          // The hidden layers keep their order around the one merged layer.
          std::vector<Uuid> kept = ids(*document);
          const Uuid merged = document->activeLayer().id();
          // The merged layer is the active one. With it removed, what is left must be exactly the
          // hidden layers in their earlier order, and only then is the new order taken as the
          // model.
          std::erase(kept, merged);
          ASSERT_EQ(kept, hidden);
          model = ids(*document);
        }
        break;
      }
    }
    ASSERT_EQ(ids(*document), model) << "op " << op;
    const std::set<const Layer*> distinct = [&] {
      std::set<const Layer*> out;
      for (const LayerPtr& layer : document->layers()) out.insert(layer.get());
      return out;
    }();
    // A set of pointers drops repeats, so a layer object standing twice in the stack would make it
    // smaller than the stack.
    ASSERT_EQ(distinct.size(), document->layers().size()) << "op " << op;
    ASSERT_GE(document->activeIndex(), 0);
    ASSERT_LT(document->activeIndex(), static_cast<int>(document->layers().size()));
    // Flattening above twelve layers keeps the stack small and brings it back to one layer, where
    // deleting and merging have their edge cases.
    if (document->layers().size() > 12) {
      document->flattenImage();
      model = ids(*document);
    }
  }
}

}  // namespace
}  // namespace lumatel
