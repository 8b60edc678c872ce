/*
 * Checks how a document cuts pixels out of its active layer, lays them back under a transform,
 * stamps a buffer onto a layer and copies pixels out. Most cases start from documentWithContent(),
 * lift a block with liftFloating() and hand it to placeFloating(), then compare the returned
 * canvas rectangle, single pixels and layer fingerprints. Dirty tiles are state shared by these
 * calls: takeDirtyTiles() empties the set, so a case drains it before the step whose marks it
 * wants to see. Pixels are premultiplied bytes, which is why no colour byte in an expected value
 * exceeds its alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/tests/AreaTestSupport.h"

namespace lumatel {
namespace {

constexpr RGBA8 kClearPixel{0, 0, 0, 0};
constexpr RGBA8 kWhite{255, 255, 255, 255};

// Content of varied colour and alpha in (250, 20, 30 x 40), across the first two tiles of a
// 300 x 100 canvas, on a layer above a background.
std::unique_ptr<OmbrelDocument> documentWithContent() {
  auto document = std::make_unique<OmbrelDocument>(300, 100, 72, OmbrelColor{0.5, 0.5, 0.5, 1});
  Layer& layer = document->activeLayer();
  for (int y = 20; y < 60; ++y) {
    for (int x = 250; x < 280; ++x) {
      // Alpha runs from 60 to 255, so no content pixel is clear, and each colour is a fraction of
      // it, which keeps the bytes validly premultiplied. At (250, 20) the sum is 1810, 1810 % 196
      // is 46, so alpha is 106 and the pixel is {0, 53, 106, 106}.
      const auto a = static_cast<std::uint8_t>(60 + (x * 7 + y * 3) % 196);
      writePixel(layer, x, y,
                 {static_cast<std::uint8_t>(a * (x % 5) / 4), static_cast<std::uint8_t>(a / 2),
                  static_cast<std::uint8_t>(a * (y % 3) / 2), a});
    }
  }
  // Drained so that a caller sees only the tiles its own steps mark.
  document->takeDirtyTiles();
  return document;
}

SelectionPtr rectSelection(int width, int height, const IRect& rect, std::uint8_t value = 255) {
  // The rectangle is half-open: maxX() and maxY() are already outside. A value below 255 gives a
  // partly selected area with hard edges.
  return selectionWhere(width, height, [&](int x, int y) -> std::uint8_t {
    return x >= rect.x && x < rect.maxX() && y >= rect.y && y < rect.maxY() ? value : 0;
  });
}

TEST(FloatingTest, LiftThenPlaceAtTheSameSpotRestoresTheLayer) {
  struct Case {
    const char* name;
    std::optional<IRect> selected;
    IRect origin;
  };
  // The second selection starts ten columns left of the content. The lifted block still takes the
  // selection's rectangle and is not trimmed to the pixels found in it.
  const Case cases[] = {
      {"the whole content", std::nullopt, {250, 20, 30, 40}},
      {"a hard selection across the tile edge", IRect{240, 30, 30, 10}, {240, 30, 30, 10}},
  };
  for (const Case& c : cases) {
    auto document = documentWithContent();
    Layer& layer = document->activeLayer();
    const std::uint64_t before = layer.fingerprint();
    if (c.selected) document->setSelection(rectSelection(300, 100, *c.selected));
    const FloatingPtr floating = document->liftFloating();
    ASSERT_TRUE(floating) << c.name;
    EXPECT_EQ(floating->origin(), c.origin) << c.name;
    EXPECT_EQ(floating->layerID(), layer.id()) << c.name;
    EXPECT_EQ(floating->buffer().width(), c.origin.w) << c.name;
    // The offset of 12 steps past those ten empty columns: in the second case it reads (252, 35),
    // which held content before the lift.
    EXPECT_EQ(layer.pixel(c.origin.x + 12, c.origin.y + 5), kClearPixel) << c.name;
    EXPECT_NE(layer.fingerprint(), before) << c.name;
    // This also drains the marks of the lift, and both cases reach over the tile edge.
    EXPECT_EQ(document->takeDirtyTiles(), (std::vector<int>{0, 1})) << c.name;
    const auto translation = AffineTransform::translation(static_cast<double>(c.origin.x),
                                                          static_cast<double>(c.origin.y));
    EXPECT_EQ(document->placeFloating(*floating, translation), c.origin) << c.name;
    // With whole-pixel placement and fully selected pixels nothing is rounded, so the layer must
    // match byte for byte.
    EXPECT_EQ(layer.fingerprint(), before) << c.name;
    // The floating block is unchanged by placing, so it can be placed again.
    EXPECT_EQ(document->placeFloating(*floating, translation), c.origin) << c.name;
  }
}

// A partly selected pixel is divided between the block and the layer. At 128 of 255, white gives
// 128 to the block and leaves 127, so the two shares add up to the original 255 and no coverage is
// lost.
TEST(FloatingTest, SoftSelectionSplitsThePixels) {
  OmbrelDocument document(20, 10);
  writePattern(document.activeLayer(), [](int, int) { return kWhite; });
  document.setSelection(rectSelection(20, 10, {4, 2, 6, 3}, 128));
  const FloatingPtr floating = document.liftFloating();
  ASSERT_TRUE(floating);
  EXPECT_EQ(floating->origin(), (IRect{4, 2, 6, 3}));
  EXPECT_EQ(floating->buffer().pixel(0, 0), (RGBA8{128, 128, 128, 128}));
  EXPECT_EQ(document.activeLayer().pixel(5, 3), (RGBA8{127, 127, 127, 127}));
  EXPECT_EQ(document.activeLayer().pixel(0, 0), kWhite);
}

// A lift without pixels and a lift from a locked layer both return null, and the refused lift
// leaves pixels and dirty tiles as they were.
TEST(FloatingTest, NothingToLift) {
  {
    OmbrelDocument empty(20, 10);
    EXPECT_EQ(empty.liftFloating(), nullptr);
    EXPECT_FALSE(empty.copyPixels(false));
  }
  auto document = documentWithContent();
  document->activeLayer().isLocked = true;
  const std::uint64_t before = document->fingerprint();
  EXPECT_EQ(document->liftFloating(), nullptr);
  EXPECT_EQ(document->fingerprint(), before);
  EXPECT_TRUE(document->dirtyTiles().empty());
}

TEST(FloatingTest, PlacingResamplesOnlyOffTheWholePixels) {
  auto document = documentWithContent();
  const FloatingPtr floating = document->liftFloating();
  // Half a pixel to the right: resampled over one more column.
  EXPECT_EQ(document->placeFloating(*floating, AffineTransform::translation(250.5, 20)),
            (IRect{250, 20, 31, 40}));
  // The left edge column mixes the block's first column with the transparency beside it, so its
  // alpha falls between zero and the source alpha. Block pixel (0, 10) is the one that lands at
  // row 30.
  const RGBA8 blended = document->activeLayer().pixel(250, 30);
  EXPECT_GT(blended[3], 0);
  EXPECT_LT(blended[3], floating->buffer().pixel(0, 10)[3]);

  // Half off the canvas at the bottom-left: only the part on the canvas is written.
  auto other = documentWithContent();
  const FloatingPtr moved = other->liftFloating();
  // The 30 x 40 block covers x from -10 to 19 and y from 80 to 119, of which a 20 x 20 corner lies
  // on the canvas. Its first visible pixel comes from block column 10.
  EXPECT_EQ(other->placeFloating(*moved, AffineTransform::translation(-10, 80)),
            (IRect{0, 80, 20, 20}));
  EXPECT_EQ(other->activeLayer().pixel(0, 80), moved->buffer().pixel(10, 0));
  // Wholly off the canvas, the result is the zero rectangle.
  EXPECT_EQ(other->placeFloating(*moved, AffineTransform::translation(400, 0)), IRect::zero);
}

TEST(FloatingTest, PlacingGoesToTheActiveLayerOnceItsLayerIsGone) {
  auto document = documentWithContent();
  const FloatingPtr floating = document->liftFloating();
  // Index 1 is the layer the block was lifted from, so the layer ID it carries no longer matches
  // anything in the stack.
  document->deleteLayer(1);
  ASSERT_EQ(document->layers().size(), 1u);
  Layer& background = document->activeLayer();
  const RGBA8 grey = background.pixel(5, 5);
  EXPECT_EQ(document->placeFloating(*floating, AffineTransform::translation(0, 0)),
            (IRect{0, 0, 30, 40}));
  EXPECT_NE(background.pixel(5, 5), grey);
  // The block is 30 columns wide, so x = 35 lies outside it and must keep the background colour.
  EXPECT_EQ(background.pixel(35, 5), grey);
}

TEST(FloatingTest, LockedTargetsRefusePlacingAndStamping) {
  auto document = documentWithContent();
  const FloatingPtr floating = document->liftFloating();
  Layer& layer = document->activeLayer();
  // The lock comes after the lift, because a locked layer would have refused the lift and left no
  // block to place.
  layer.isLocked = true;
  document->takeDirtyTiles();
  const std::uint64_t before = layer.fingerprint();
  EXPECT_EQ(document->placeFloating(*floating, AffineTransform::translation(250, 20)), IRect::zero);
  EXPECT_EQ(document->placeFloating(*floating, AffineTransform::scale(2, 2)), IRect::zero);
  EXPECT_EQ(document->stamp(floating->buffer(), 0, 0, layer, 1, false), IRect::zero);
  EXPECT_EQ(layer.fingerprint(), before);
  EXPECT_TRUE(document->dirtyTiles().empty());
}

TEST(FloatingTest, StampCompositesAndTouchesOnlyWhatItPaints) {
  RGBABuffer dot(300, 3);  // transparent but for one half-transparent red pixel
  std::uint8_t* p = dot.row(1) + 280 * 4;
  p[0] = 128, p[3] = 128;
  struct Case {
    const char* name;
    double opacity;
    bool useSelection;
    bool alphaLocked;
    RGBA8 onWhite;
    RGBA8 onClear;
  };
  // Half-transparent red over white keeps 127/255 of the white: red is 128 + 127 = 255, green and
  // blue are 127. Over nothing the pixel arrives unchanged, unless locked alpha holds the clear
  // pixel at zero.
  const Case cases[] = {
      {"full", 1, false, false, {255, 127, 127, 255}, {128, 0, 0, 128}},
      {"no selection to use", 1, true, false, {255, 127, 127, 255}, {128, 0, 0, 128}},
      {"opacity 0", 0, false, false, kWhite, kClearPixel},
      {"alpha locked", 1, false, true, {255, 127, 127, 255}, kClearPixel},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(300, 300);
    Layer& layer = document.activeLayer();
    layer.alphaLocked = c.alphaLocked;
    writePixel(layer, 280, 11, kWhite);
    document.captureState();  // the present tile frozen
    // The result is the stamped buffer's whole area on the canvas, not the bounds of its visible
    // pixels, so it is 300 x 3 even at opacity 0. The dirty tiles below follow the same area.
    EXPECT_EQ(document.stamp(dot, 0, 10, layer, c.opacity, c.useSelection), (IRect{0, 10, 300, 3}))
        << c.name;
    EXPECT_EQ(layer.pixel(280, 11), c.onWhite) << c.name;
    EXPECT_EQ(layer.tiles()[0], nullptr) << c.name;  // no visible pixel there
    EXPECT_EQ(document.takeDirtyTiles(), (std::vector<int>{0, 1})) << c.name;
    // The same stamp on an empty layer, where the target tile is absent at the start.
    OmbrelDocument fresh(300, 300);
    fresh.activeLayer().alphaLocked = c.alphaLocked;
    fresh.stamp(dot, 0, 10, fresh.activeLayer(), c.opacity, c.useSelection);
    EXPECT_EQ(fresh.activeLayer().pixel(280, 11), c.onClear) << c.name;
    EXPECT_EQ(fresh.activeLayer().tiles()[0], nullptr) << c.name;
  }
  OmbrelDocument document(10, 10);
  // x = 10 is the first column beyond a canvas 10 wide, so nothing overlaps.
  EXPECT_EQ(document.stamp(dot, 10, 0, document.activeLayer(), 1, false), IRect::zero);
  Layer foreign("Other", TileGrid(20, 20));
  EXPECT_THROW(document.stamp(dot, 0, 0, foreign, 1, false), std::invalid_argument);
}

TEST(FloatingTest, StampThroughTheSelection) {
  RGBABuffer white(10, 1);
  white.fill(OmbrelColor::white);
  OmbrelDocument document(10, 1);
  // Three bands test the mask: unselected columns 0 to 2 stay clear, columns 3 to 5 take 255 * 128
  // / 255 = 128, and the rest take the full white.
  document.setSelection(selectionWhere(10, 1, [](int x, int) -> std::uint8_t {
    return x < 3 ? 0 : x < 6 ? 128 : 255;
  }));
  document.stamp(white, 0, 0, document.activeLayer(), 1, true);
  EXPECT_EQ(document.activeLayer().pixel(1, 0), kClearPixel);
  EXPECT_EQ(document.activeLayer().pixel(4, 0), (RGBA8{128, 128, 128, 128}));
  EXPECT_EQ(document.activeLayer().pixel(8, 0), kWhite);
}

TEST(FloatingTest, CopiesLeaveTheDocumentAlone) {
  auto document = documentWithContent();
  const std::uint64_t before = document->fingerprint();
  const auto own = document->copyPixels(false);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->rect, (IRect{250, 20, 30, 40}));
  // Buffer coordinates count from the rectangle's corner, so (3, 4) is canvas pixel (253, 24).
  EXPECT_EQ(own->buffer.pixel(3, 4), document->activeLayer().pixel(253, 24));
  const auto merged = document->copyPixels(true);
  ASSERT_TRUE(merged);
  // The merged copy covers the whole canvas because the background fills it.
  EXPECT_EQ(merged->rect, (IRect{0, 0, 300, 100}));
  EXPECT_EQ(merged->buffer.fingerprint(), document->flattened().fingerprint());
  document->setSelection(rectSelection(300, 100, {255, 25, 4, 4}, 128));
  const auto selected = document->copyPixels(true);
  EXPECT_EQ(selected->rect, (IRect{255, 25, 4, 4}));
  const RGBA8 full = document->compositePixel(256, 26);
  for (int c = 0; c < 4; ++c) {
    // Each byte is scaled by 128/255 and rounded to nearest, the 127 being half the divisor: 200
    // gives 25727 / 255 = 100, and 255 gives 128.
    EXPECT_EQ(selected->buffer.pixel(1, 1)[c], (full[c] * 128 + 127) / 255) << c;
  }
  // The selection is still set here, so the fingerprint does not depend on it.
  EXPECT_EQ(document->fingerprint(), before);
  EXPECT_TRUE(document->dirtyTiles().empty());
}

}  // namespace
}  // namespace lumatel
