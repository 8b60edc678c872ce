/*
 * Moves layer content in two ways and checks what is left behind: through a transform session, and
 * by whole-pixel offsets. A session is lifted from a layer by beginTransform, changed on its own,
 * then shown with previewTransform or written with applyTransform, while offsetLayer shifts a
 * layer or a whole group in one call. Most cases start from a new tree built by transformTree, so
 * an edit in one case cannot reach the next. Versions, fingerprints and the set of dirty tiles
 * serve as the evidence: they tell a committed change from a preview and a refused call from one
 * that did something.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/LayerTreeFixture.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kClear{0, 0, 0, 0};

// The far edges are exclusive, so {40, 40, 20, 20} paints columns and rows 40 to 59. The colour is
// written as it stands, replacing what was there.
void paint(TileSet& raster, const IRect& rect, RGBA8 color) {
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) raster.setPixel(x, y, color);
  }
}

// A pixel layer holding a 20 x 20 red square at (40, 40), with a mask.
LumatelLayer squareLayer(const std::string& name) {
  LumatelLayer layer = LumatelLayer::pixelLayer(name, TileGrid(300, 300));
  paint(*layer.pixels, {40, 40, 20, 20}, kRed);
  layer.mask = TileSet(TileGrid(300, 300));
  // A single mask pixel with alpha 200 is enough: a lifted mask then has 1 x 1 bounds, and a mask
  // that moved along with the pixels would no longer read 200 at (45, 45).
  layer.mask->setPixel(45, 45, {0, 0, 0, 200});
  return layer;
}

LumatelLayer textLayer(const std::string& name) {
  LumatelLayer layer = namedLayer(name, LumatelLayerKind::text);
  // The default TextSpec matters, because the tests work out the expected position from TextSpec{}
  // plus the offset.
  layer.text = TextSpec{};
  return layer;
}

LumatelLayer shapeLayer(const std::string& name) {
  LumatelLayer layer = namedLayer(name, LumatelLayerKind::shape);
  layer.shape = ShapeSpec(ShapeKind::ellipse);
  // A known start for the offset sums: after a move by (-15, 7) the shape must stand at (-5, 27).
  layer.shape->x = 10;
  layer.shape->y = 20;
  return layer;
}

// P (the square), E (an empty pixel layer), L (a locked square), T, S, A, F, and the group
// G(B T2 S2 A2 F2) whose B holds a square too; A and F are an adjustment and a fill layer.
TreeDocument transformTree() {
  LumatelLayer locked = squareLayer("L");
  locked.isLocked = true;
  LumatelLayer adjustment = namedLayer("A", LumatelLayerKind::adjustment);
  adjustment.adjustment = AdjustmentSpec(AdjustmentType::levels);
  LumatelLayer fill = namedLayer("F", LumatelLayerKind::fill);
  fill.fill = FillSpec(FillKind::solid);
  // The copies are taken before the originals are moved into the tree. A copy carries the id of
  // its source, so it needs a new one, or two layers would answer to the same id.
  LumatelLayer innerAdjustment = adjustment;
  innerAdjustment.id = Uuid::random();
  innerAdjustment.name = "A2";
  LumatelLayer innerFill = fill;
  innerFill.id = Uuid::random();
  innerFill.name = "F2";
  return TreeDocument(
      layersOf(squareLayer("P"), LumatelLayer::pixelLayer("E", TileGrid(300, 300)),
               std::move(locked), textLayer("T"), shapeLayer("S"), std::move(adjustment),
               std::move(fill),
               groupOf("G", layersOf(squareLayer("B"), textLayer("T2"), shapeLayer("S2"),
                                     std::move(innerAdjustment), std::move(innerFill)))),
      "P");
}

// Both lookups are dereferenced without a check, so the name must exist in the tree. The result
// refers to the document's own layer; the tests call this again after an edit instead of holding
// on to it.
const LumatelLayer& named(const TreeDocument& tree, const std::string& name) {
  return tree.document.layer(*tree.document.path(tree.id(name)));
}

// Compares counts: a 300 x 300 canvas has 2 x 2 tiles, so four dirty tiles mean the whole canvas.
bool allDirty(const LumatelDocument& document) {
  return static_cast<int>(document.dirtyTiles().size()) == document.grid().count();
}

TEST(DocumentTransformsTest, BeginLiftsTheContentAndChangesNothing) {
  TreeDocument tree = transformTree();
  // A live edit since the last commit: these tiles are not frozen, and the lift must not write
  // through them.
  TileSet pixels = *tree.document.editableRaster(tree.id("P"), false);
  paint(pixels, {0, 0, 2, 2}, {0, 0, 255, 255});
  tree.document.setRaster(tree.id("P"), false, pixels, false);
  // Taken after the live edit, so the later comparisons measure the effect of the lift alone.
  const std::uint64_t before = named(tree, "P").fingerprint();
  const int version = named(tree, "P").version;

  auto session = tree.document.beginTransform(tree.id("P"), false);
  ASSERT_NE(session, nullptr);
  // The bounds span both painted parts: the blue pixels start at (0, 0) and the red square ends at
  // 60 in each direction.
  EXPECT_EQ(session->source(), (IRect{0, 0, 60, 60}));
  EXPECT_EQ(session->mode(), TransformMode::free);
  EXPECT_EQ(session->floating().pixel(45, 45), kRed);
  EXPECT_EQ(session->floating().pixel(1, 1), (RGBA8{0, 0, 255, 255}));
  // The content is split in two: what was lifted sits in floating, and base has a hole in its
  // place.
  EXPECT_EQ(session->base().pixel(45, 45), kClear);
  EXPECT_EQ(named(tree, "P").fingerprint(), before);
  EXPECT_EQ(named(tree, "P").version, version);
  EXPECT_TRUE(tree.document.dirtyTiles().empty());
  // Nor does a later edit of the layer's tiles in place reach the session.
  LumatelLayer& live = tree.document.layers()[0];
  // Byte 4 is the red channel of pixel (1, 0), at four bytes per pixel. Writing to the tile in
  // place would show up in the session if the two still shared storage.
  live.pixels->writable(0).pixels()[4] = 9;
  EXPECT_EQ(session->original().pixel(1, 0), (RGBA8{0, 0, 255, 255}));

  auto mask = tree.document.beginTransform(tree.id("P"), true);
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->editingMask());
  // The bounds now come from the mask's one pixel with alpha, not from the layer's pixels.
  EXPECT_EQ(mask->source(), (IRect{45, 45, 1, 1}));
}

TEST(DocumentTransformsTest, BeginRefusesWhatCannotBeLifted) {
  TreeDocument tree = transformTree();
  struct Case {
    std::string name;
    bool mask;
  };
  // The refusals cover an id no layer has, a locked layer for pixels and mask alike, kinds without
  // pixels of their own, a text layer asked for a mask it was not given, and an empty pixel layer
  // with no selection to supply bounds.
  const Case cases[] = {{"?", false}, {"L", false}, {"L", true},  {"T", false}, {"S", false},
                        {"A", false}, {"F", false}, {"G", false}, {"T", true},  {"E", false}};
  for (const Case& c : cases) {
    const Uuid id = c.name == "?" ? Uuid::random() : tree.id(c.name);
    EXPECT_EQ(tree.document.beginTransform(id, c.mask), nullptr) << c.name << " " << c.mask;
  }
  // A selection over transparent pixels still lifts them: nothing, from the selection's bounds.
  tree.document.setSelection(Selection::make(Path::rect(RectF(200, 200, 30, 10)),
                                             SelectionOp::replace, nullptr, 300, 300, false));
  auto empty = tree.document.beginTransform(tree.id("E"), false);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->source(), (IRect{200, 200, 30, 10}));
  // Equal to a new 30 x 10 buffer, so the floating part has the size of the selection and no
  // content.
  EXPECT_EQ(empty->floating().fingerprint(), RGBABuffer(30, 10).fingerprint());
}

TEST(DocumentTransformsTest, PreviewKeepsTheVersionAndApplyCommitsTheMove) {
  TreeDocument tree = transformTree();
  LumatelDocument& document = tree.document;
  document.selectAll();
  auto session = document.beginTransform(tree.id("P"), false);
  ASSERT_NE(session, nullptr);
  // Moves the square from x = 40 to x = 140, so the probe at (45, 45) turns up at (145, 45).
  session->setAffine(AffineTransform::translation(100, 0));
  const int version = named(tree, "P").version;

  // A preview writes the moved pixels into the layer so they can be drawn, but it is not an edit
  // yet: the version stays and the selection survives.
  document.previewTransform(*session);
  EXPECT_EQ(named(tree, "P").version, version);
  EXPECT_EQ(named(tree, "P").pixels->pixel(145, 45), kRed);
  EXPECT_EQ(named(tree, "P").pixels->pixel(45, 45), kClear);
  EXPECT_TRUE(allDirty(document));
  EXPECT_NE(document.selection(), nullptr);

  document.takeDirtyTiles();
  // Takes the previewed pixels back first, so that the red found after applyTransform comes from
  // that call and not from the preview.
  document.revertToLastCommit();
  document.applyTransform(*session);
  // One apply counts as one edit, however many previews came before it.
  EXPECT_EQ(named(tree, "P").version, version + 1);
  EXPECT_EQ(named(tree, "P").pixels->pixel(145, 45), kRed);
  EXPECT_EQ(named(tree, "P").mask->alpha(45, 45), 200) << "the mask stays";
  EXPECT_EQ(document.selection(), nullptr);
  EXPECT_TRUE(allDirty(document));

  // A session whose layer has gone changes no layer, yet marks everything and drops the
  // selection.
  document.deleteLayer(tree.id("P"));
  document.selectAll();
  // Empties the set filled by the earlier steps; otherwise the check after the preview would pass
  // without the preview marking anything.
  document.takeDirtyTiles();
  const std::uint64_t picture = document.fingerprint();
  document.previewTransform(*session);
  EXPECT_TRUE(allDirty(document));
  document.applyTransform(*session);
  EXPECT_EQ(document.fingerprint(), picture);
  EXPECT_EQ(document.selection(), nullptr);
}

// Lifted through a soft selection and put back untouched, a feathered edge must come back as
// it was, not thinned by source-over of its two halves.
TEST(DocumentTransformsTest, AnUntouchedTransformKeepsFeatheredEdges) {
  TreeDocument tree = transformTree();
  LumatelDocument& document = tree.document;
  TileSet pixels = *document.editableRaster(tree.id("P"), false);
  for (int x = 0; x < 40; ++x) {
    // Red equals alpha, which makes this full red in premultiplied bytes. The ramp ends at 39 * 6
    // = 234 and so fits in a byte.
    pixels.setPixel(x, 100,
                    {static_cast<std::uint8_t>(x * 6), 0, 0, static_cast<std::uint8_t>(x * 6)});
  }
  document.setRaster(tree.id("P"), false, pixels, true);
  // The loop below reverts to the last commit, so the ramp has to be part of it.
  document.commit("Paint");
  std::vector<std::uint8_t> mask(300 * 300, 0);
  for (int y = 0; y < 300; ++y) {
    // Coverage runs diagonally through the byte range. On the ramp at y = 100 it goes from 100 to
    // 139, so those pixels are partly selected and get split between floating and base. An opaque
    // pixel split into 128 and 127 would come back from source-over as about 191, while adding the
    // halves gives 255.
    for (int x = 0; x < 300; ++x) mask[y * 300 + x] = static_cast<std::uint8_t>((x + y) % 256);
  }
  document.setSelection(Selection::fromMask(mask, 300, 300));
  const std::uint64_t before = named(tree, "P").pixels->fingerprint();
  for (TransformMode mode :
       {TransformMode::free, TransformMode::perspective, TransformMode::warp}) {
    // Takes back what the previous mode applied, so every mode starts from the committed pixels.
    document.revertToLastCommit();
    auto session = document.beginTransform(tree.id("P"), false);
    ASSERT_NE(session, nullptr);
    session->setMode(mode);
    document.applyTransform(*session);
    EXPECT_EQ(named(tree, "P").pixels->fingerprint(), before) << rawValue(mode);
  }
}

TEST(DocumentTransformsTest, MovesPixelsExactlyAndDropsWhatLeavesTheCanvas) {
  struct Step {
    int dx, dy;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::function<RGBA8(int x, int y)> expected;
  };
  // Builds the expected picture as a function of the pixel. The bounds are half-open, so a width
  // and height of 0 match no pixel and describe an empty layer. The values are captured by copy
  // because the returned function outlives this call.
  const auto square = [](int x0, int y0, int w, int h) {
    return [=](int x, int y) {
      return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h ? kRed : kClear;
    };
  };
  // Pixels pushed off the canvas are lost, not kept for a later move. By -50 the square spans -10
  // to 9, so ten columns survive at 0 to 9, and the move back puts them at 50 to 59. The last case
  // carries the square past 256 in both directions, from the first tile into the last.
  const Case cases[] = {
      {"by (30, -10)", {{30, -10}}, square(70, 30, 20, 20)},
      {"over the left edge and back", {{-50, 0}, {50, 0}}, square(50, 40, 10, 20)},
      {"by the canvas width", {{300, 0}}, square(0, 0, 0, 0)},
      {"across tiles", {{230, 220}}, square(270, 260, 20, 20)},
  };
  for (const Case& c : cases) {
    TreeDocument tree = transformTree();
    for (const Step& step : c.steps) tree.document.offsetLayer(tree.id("P"), step.dx, step.dy);
    const LumatelLayer& layer = named(tree, "P");
    // Every offset counts as an edit of its own, so two steps give version 2, even where they
    // cancel out.
    EXPECT_EQ(layer.version, static_cast<int>(c.steps.size())) << c.name;
    EXPECT_TRUE(allDirty(tree.document)) << c.name;
    EXPECT_EQ(layer.mask->alpha(45, 45), 200) << c.name << ": the mask stays";
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 300; ++x) {
        // The assertion ends the test at the first wrong pixel instead of reporting up to 90,000
        // of them.
        ASSERT_EQ(layer.pixels->pixel(x, y), c.expected(x, y)) << c.name << " " << x << "," << y;
      }
    }
  }
}

TEST(DocumentTransformsTest, MovingAGroupMovesEveryDescendant) {
  TreeDocument tree = transformTree();
  // Copies, not references, because the move changes the layers in place.
  const LumatelLayer adjustmentBefore = named(tree, "A2");
  const LumatelLayer fillBefore = named(tree, "F2");
  tree.document.offsetLayer(tree.id("G"), -15, 7);
  EXPECT_TRUE(allDirty(tree.document));
  EXPECT_EQ(named(tree, "G").version, 1);
  // The square's left edge goes from 40 to 25 and its top from 40 to 47. The four probes sit on
  // both sides of its left, right and top edges.
  EXPECT_EQ(named(tree, "B").pixels->pixel(25, 47), kRed);
  EXPECT_EQ(named(tree, "B").pixels->pixel(44, 47), kRed);
  EXPECT_EQ(named(tree, "B").pixels->pixel(45, 47), kClear);
  EXPECT_EQ(named(tree, "B").pixels->pixel(25, 46), kClear);
  EXPECT_EQ(named(tree, "T2").text->x, TextSpec{}.x - 15);
  EXPECT_EQ(named(tree, "T2").text->y, TextSpec{}.y + 7);
  // 10 - 15 gives -5: a vector position may leave the canvas and is not clamped, unlike pixels,
  // which are cut off there.
  EXPECT_EQ(named(tree, "S2").shape->x, -5);
  EXPECT_EQ(named(tree, "S2").shape->y, 27);
  for (const std::string name : {"B", "T2", "S2", "A2", "F2"}) {
    EXPECT_EQ(named(tree, name).version, 1) << name;
  }
  // An adjustment and a fill have no position to shift, so their content stays the same although
  // their version goes up. It follows that the fingerprint does not cover the version.
  EXPECT_EQ(named(tree, "A2").fingerprint(), adjustmentBefore.fingerprint());
  EXPECT_EQ(named(tree, "F2").fingerprint(), fillBefore.fingerprint());
  // Layers outside the group stay where they were.
  EXPECT_EQ(named(tree, "T").text->x, TextSpec{}.x);
  EXPECT_EQ(named(tree, "P").pixels->pixel(45, 45), kRed);

  tree.document.offsetLayer(tree.id("S"), 3, 4);
  EXPECT_EQ(named(tree, "S").shape->x, 13);
  EXPECT_EQ(named(tree, "S").version, 1);
}

TEST(DocumentTransformsTest, AMoveReachingALockedLayerChangesNothing) {
  struct Case {
    std::string name;
    std::function<void(TreeDocument&)> lock;
    std::string moved;
  };
  const Case cases[] = {
      {"locked layer", [](TreeDocument&) {}, "L"},
      {"locked descendant",
       [](TreeDocument& t) {
         t.document.update(t.id("T2"), false, [](LumatelLayer& l) { l.isLocked = true; });
       },
       "G"},
      {"locked group",
       [](TreeDocument& t) {
         t.document.update(t.id("G"), false, [](LumatelLayer& l) { l.isLocked = true; });
       },
       "G"},
      {"unknown id", [](TreeDocument&) {}, "?"},
  };
  for (const Case& c : cases) {
    // A new tree for each case, since the lock applied by one case would stop the moves of the
    // next.
    TreeDocument tree = transformTree();
    c.lock(tree);
    const std::uint64_t picture = tree.document.fingerprint();
    const std::vector<LumatelLayer> before = tree.document.allLayers();
    tree.document.offsetLayer(c.moved == "?" ? Uuid::random() : tree.id(c.moved), 10, 10);
    EXPECT_EQ(tree.document.fingerprint(), picture) << c.name;
    // The lock was set through update on this same document, so the empty set also shows that an
    // update given false marks no tiles.
    EXPECT_TRUE(tree.document.dirtyTiles().empty()) << c.name;
    const std::vector<LumatelLayer> after = tree.document.allLayers();
    for (std::size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(after[k].version, before[k].version) << c.name << " " << before[k].name;
      EXPECT_EQ(after[k].fingerprint(), before[k].fingerprint()) << c.name << " " << before[k].name;
    }
  }
  // The same rule for a layer value moved on its own.
  TreeDocument tree = transformTree();
  LumatelLayer group = named(tree, "G");
  group.children[1].isLocked = true;
  EXPECT_FALSE(LumatelDocument::offsetTree(group, 5, 5));
  // Child 0 comes before the locked child 1. Its version of 0 shows that locks are looked for in
  // the whole tree before anything moves, so a refused move is never half done.
  EXPECT_EQ(group.children[0].version, 0);
  group.children[1].isLocked = false;
  EXPECT_TRUE(LumatelDocument::offsetTree(group, 5, 5));
  EXPECT_EQ(group.version, 1);
  EXPECT_EQ(group.children[2].shape->x, 15);
}

TEST(DocumentTransformsTest, OffsetVectorShiftsOnlyPositions) {
  LumatelLayer text = textLayer("T");
  // Takes fractions, since vector positions are not bound to whole pixels.
  LumatelDocument::offsetVector(text, 2.5, -1);
  TextSpec expected;
  expected.x += 2.5;
  expected.y -= 1;
  EXPECT_EQ(*text.text, expected);
  // The version is left alone here, in contrast to offsetTree, which raises it.
  EXPECT_EQ(text.version, 0);
  LumatelLayer pixel = squareLayer("P");
  const std::uint64_t before = pixel.fingerprint();
  // A pixel layer has no vector position, so the call must leave it as it is.
  LumatelDocument::offsetVector(pixel, 10, 10);
  EXPECT_EQ(pixel.fingerprint(), before);
}

}  // namespace
}  // namespace lumatel
