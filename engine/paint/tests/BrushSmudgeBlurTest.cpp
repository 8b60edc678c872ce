/*
 * Paints short smudge and blur strokes over computed pictures and checks single pixels, tile
 * pointers and dirty rectangles against values worked out from the dab geometry. Each test fills
 * the active layer first and then strokes it. One test feeds a BrushStroke point by point to see
 * the state between two dabs, while the others hand their points to paintStroke at once. Equal
 * tile lists mean equal pointers, which shows that no tile was even copied for writing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/paint/Selection.h"
#include "engine/paint/tests/BrushTestSupport.h"

namespace lumatel {
namespace {

using namespace brushtest;

// A canvas-sized picture whose pixel (x, y) is pixel(x, y).
template <class Pixel>
RGBABuffer picture(int width, int height, Pixel pixel) {
  RGBABuffer buffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::memcpy(buffer.row(y) + x * 4, pixel(x, y).data(), 4);
  }
  return buffer;
}

BrushSettings smudgeBrush(double strength = 1) {
  return brush(BrushKind::smudge, [&](BrushSettings& b) {
    b.size = 10;
    b.hardness = 1;
    b.spacing = 2;  // one dab every 20 px
    b.strength = strength;
  });
}

TEST(BrushSmudgeTest, FirstDabPicksUpAndTheNextCarries) {
  OmbrelDocument document(64, 20);
  Layer& layer = *active(document);
  layer.load(
      picture(64, 20, [](int x, int) { return x < 20 ? rgba(255, 0, 0, 255) : rgba(0, 0, 0, 0); }));
  const std::vector<TilePtr> tiles = layer.tiles();
  BrushStroke stroke(document, active(document), smudgeBrush(), OmbrelColor::black, 1);
  stroke.add(StrokePoint(10, 10));
  EXPECT_EQ(stroke.dabCount(), 1);
  EXPECT_EQ(stroke.dirty(), IRect::zero);
  EXPECT_EQ(layer.tiles(), tiles);  // nothing written, not even a copy
  EXPECT_TRUE(document.dirtyTiles().empty());
  // The move of 20 px equals the spacing, so exactly one more dab falls, centred on (30, 10). It
  // lays down what the first dab took around (10, 10), which is red throughout because that dab
  // ends well left of x = 20.
  stroke.add(StrokePoint(30, 10));
  stroke.end();
  EXPECT_EQ(stroke.dabCount(), 2);
  // At strength 1 the carried paint replaces what is there.
  EXPECT_EQ(layer.pixel(30, 10), rgba(255, 0, 0, 255)) << bytes(layer.pixel(30, 10));
  EXPECT_EQ(layer.pixel(27, 12), rgba(255, 0, 0, 255));
  // Radius 5 around (30, 10) spans 25 to 35 and 5 to 15, both ends counted, hence 11 pixels a
  // side.
  EXPECT_EQ(stroke.dirty(), (IRect{25, 5, 11, 11}));
}

TEST(BrushSmudgeTest, PicksUpUnselectedPaintButWritesOnlyTheSelection) {
  OmbrelDocument document(64, 20);
  Layer& layer = *active(document);
  layer.load(
      picture(64, 20, [](int x, int) { return x < 20 ? rgba(255, 0, 0, 255) : rgba(0, 0, 0, 0); }));
  std::vector<std::uint8_t> mask(64 * 20, 0);
  // Columns 28 to 63 are selected. The edge of the selection thus runs through the second dab,
  // which spans 25 to 35, and leaves the first one wholly outside.
  for (int y = 0; y < 20; ++y) std::memset(mask.data() + y * 64 + 28, 255, 36);
  document.setSelection(Selection::fromMask(mask, 64, 20));
  document.paintStroke(row(10, {10, 30}), smudgeBrush(), OmbrelColor::black, nullptr, 1);
  EXPECT_EQ(layer.pixel(30, 10), rgba(255, 0, 0, 255));
  EXPECT_EQ(layer.pixel(27, 10), rgba(0, 0, 0, 0));  // unselected
  for (int x = 0; x < 20; ++x) EXPECT_EQ(layer.pixel(x, 10), rgba(255, 0, 0, 255)) << x;
}

TEST(BrushSmudgeTest, JitteredDabsAreNotCutToASquare) {
  // Two dabs whose size jitter makes them at least 1.7 times the brush size of 20 px: their
  // radius reaches past the 11 px that a pick-up grid sized from the brush alone would hold.
  std::uint64_t seed = 1;
  // Has to draw from the generator just as the stroke does for its size jitter; otherwise the seed
  // found below would no longer give two large dabs.
  const auto factor = [](SeededRandom& random) { return 1 + random.signedUnit(); };
  for (;; ++seed) {
    SeededRandom random(seed);
    if (factor(random) > 1.7 && factor(random) > 1.7) break;
  }
  OmbrelDocument document(128, 100);
  Layer& layer = *active(document);
  // Red rises by 2 per column, up to 254 at x = 127, so paint carried 20 px to the right differs
  // by 40 from what it lands on.
  layer.load(picture(128, 100,
                     [](int x, int) { return rgba(static_cast<std::uint8_t>(2 * x), 0, 0, 255); }));
  const RGBABuffer before = layer.toBuffer();
  document.paintStroke(row(50, {40, 60}),
                       brush(BrushKind::smudge,
                             [](BrushSettings& b) {
                               b.size = 20;
                               b.hardness = 1;
                               b.spacing = 1;
                               b.sizeJitter = 1;
                               b.strength = 0.5;
                             }),
                       OmbrelColor::black, nullptr, seed);
  // These pixels lie about 14 px from the second dab's centre (60, 50): beyond 11 px, yet inside a
  // radius of at least 20 × 1.7 / 2 = 17 px.
  for (const auto& [x, y] :
       {std::pair{74, 50}, std::pair{46, 50}, std::pair{60, 36}, std::pair{60, 64}}) {
    EXPECT_NE(layer.pixel(x, y), before.pixel(x, y)) << x << ", " << y;
  }
}

TEST(BrushBlurTest, UniformAreaWritesNothingButGrowsDirty) {
  OmbrelDocument document(64, 64);
  Layer& layer = *active(document);
  layer.fillAll({50, 60, 70, 255});
  const std::vector<TilePtr> tiles = layer.tiles();
  const IRect dirty = document.paintStroke(
      {StrokePoint(16, 16)}, brush(BrushKind::blur, [](BrushSettings& b) { b.size = 10; }),
      OmbrelColor::black, nullptr, 1);
  // The rectangle tells where the dab fell, 11 to 21 each way, even though the mean of equal
  // pixels changed none of them.
  EXPECT_EQ(dirty, (IRect{11, 11, 11, 11}));
  EXPECT_EQ(layer.tiles(), tiles);
}

TEST(BrushBlurTest, SoftensAnEdge) {
  OmbrelDocument document(64, 32);
  Layer& layer = *active(document);
  layer.load(picture(
      64, 32, [](int x, int) { return x < 32 ? rgba(200, 200, 200, 255) : rgba(0, 0, 0, 255); }));
  document.paintStroke(row(16, {32}),
                       brush(BrushKind::blur,
                             [](BrushSettings& b) {
                               b.size = 20;
                               b.hardness = 1;
                               b.strength = 1;
                             }),
                       OmbrelColor::black, nullptr, 1);
  // Radius 10, kernel radius 2: a 5 × 5 mean with two of five columns dark.
  EXPECT_EQ(layer.pixel(31, 16), rgba(120, 120, 120, 255)) << bytes(layer.pixel(31, 16));
  // Columns 31 to 35 hold a single light one: 200 / 5 = 40. Pixel 31 above averages three light
  // columns of five: 600 / 5 = 120.
  EXPECT_EQ(layer.pixel(33, 16), rgba(40, 40, 40, 255)) << bytes(layer.pixel(33, 16));
  EXPECT_EQ(layer.pixel(20, 16), rgba(200, 200, 200, 255));
}

TEST(BrushSmudgeBlurTest, AlphaLockedLayersKeepTheirAlpha) {
  struct Case {
    std::string name;
    BrushKind kind;
  };
  const Case cases[] = {{"smudge", BrushKind::smudge}, {"blur", BrushKind::blur}};
  for (const Case& c : cases) {
    OmbrelDocument document(96, 40);
    Layer& layer = *active(document);
    // Stripes of colour over alpha that rises to the right, with transparent columns.
    layer.load(picture(96, 40, [](int x, int y) {
      // The largest value is 60 + 2 × 95 = 250, which fits a byte. Red and green are derived from
      // alpha and stay at or below it, as premultiplied pixels require.
      const auto alpha = static_cast<std::uint8_t>(x % 12 == 0 ? 0 : 60 + 2 * x);
      const auto red = static_cast<std::uint8_t>((x / 6 + y / 6) % 2 ? alpha : alpha / 4);
      return rgba(red, static_cast<std::uint8_t>(alpha / 2), 0, alpha);
    }));
    layer.alphaLocked = true;
    const RGBABuffer before = layer.toBuffer();
    document.paintStroke(row(20, {10, 30, 50, 70, 85}),
                         brush(c.kind,
                               [](BrushSettings& b) {
                                 b.size = 24;
                                 b.strength = 0.8;
                               }),
                         OmbrelColor::black, nullptr, 3);
    int changed = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 96; ++x) {
        const RGBA8 now = layer.pixel(x, y), was = before.pixel(x, y);
        // The lock demands an unchanged alpha byte, red no larger than alpha keeps the pixel
        // validly premultiplied, and a transparent pixel must take on no colour. Fatal checks stop
        // at the first bad pixel instead of reporting thousands.
        ASSERT_EQ(now[3], was[3]) << c.name << " at " << x << ", " << y;
        ASSERT_LE(now[0], now[3]) << c.name << " at " << x << ", " << y;
        if (was[3] == 0) {
          ASSERT_EQ(now, was) << c.name << " at " << x << ", " << y;
        }
        changed += now != was;
      }
    }
    // Keeps a brush from passing the checks above by changing nothing.
    EXPECT_GT(changed, 200) << c.name;
  }
}

}  // namespace
}  // namespace lumatel
