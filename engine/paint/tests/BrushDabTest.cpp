/*
 * Paints strokes on small documents and compares the layer's premultiplied bytes, and in places
 * the dirty rectangle and dirty tiles, with worked or pinned values. A test first prepares the
 * layer, its alpha lock or the selection, then builds a brush from a tweak of its settings, runs a
 * stroke and reads the layer back. A stroke takes its points, then any holds, then the end, and
 * the results are read only after that. Except in the first test, strokes go through the paint
 * helper, which opens a new stroke on every call, so opacity limits start afresh with each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/paint/PaperGrain.h"
#include "engine/paint/Selection.h"
#include "engine/paint/tests/BrushTestSupport.h"

namespace lumatel {
namespace {

using namespace brushtest;

// Colour channels carry their alpha: full coverage would be 255, 128, 64, 255. Over the
// translucent background the old bytes are scaled by what the dab leaves uncovered. At x = 3 the
// dab alone gives 103, so red becomes 103 + 20 × (1 − 103/255), about 114.9, stored as 115.
TEST(BrushDabTest, OneSoftDabHasItsExactBytes) {
  struct Case {
    std::string name;
    RGBA8 background;
    std::uint64_t boxFingerprint;
    std::vector<RGBA8> row5;
  };
  // Worked out independently from the stamp's definition: size 10, hardness 0, colour
  // (1, 0.5, 0.25) at (6.3, 5.8).
  const Case cases[] = {
      {"transparent",
       {0, 0, 0, 0},
       0xd74cd2cd542c8132ull,
       {{0, 0, 0, 0},
        {1, 1, 0, 1},
        {36, 18, 9, 36},
        {103, 52, 26, 103},
        {178, 89, 44, 178},
        {235, 118, 59, 235},
        {251, 126, 63, 251},
        {216, 108, 54, 216},
        {149, 74, 37, 149},
        {74, 37, 19, 74},
        {17, 9, 4, 17},
        {0, 0, 0, 0},
        {0, 0, 0, 0}}},
      {"half transparent",
       {20, 40, 60, 128},
       0xa200b522f9c33d5cull,
       {{20, 40, 60, 128},
        {21, 40, 60, 129},
        {54, 52, 61, 146},
        {115, 75, 62, 180},
        {184, 101, 63, 217},
        {237, 121, 63, 245},
        {252, 126, 64, 253},
        {219, 114, 63, 236},
        {157, 91, 62, 202},
        {89, 66, 61, 165},
        {36, 46, 60, 136},
        {20, 40, 60, 128},
        {20, 40, 60, 128}}},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(16, 16);
    Layer& layer = *active(document);
    layer.fillAll(c.background);
    BrushStroke stroke(document, active(document),
                       brush(BrushKind::paint,
                             [](BrushSettings& b) {
                               b.size = 10;
                               b.hardness = 0;
                             }),
                       OmbrelColor(1, 0.5, 0.25, 1), 1);
    stroke.add(StrokePoint(6.3, 5.8));
    stroke.end();
    const IRect box{0, 0, 13, 12};
    // The rectangle reaches one pixel past the radius of 5: in x from 6.3 − 6 = 0.3 to 12.3, which
    // is columns 0 to 12. In y it would start at 5.8 − 6 = −0.2 and is cut to the canvas at 0.
    EXPECT_EQ(stroke.dirty(), box) << c.name;
    EXPECT_EQ(document.dirtyTiles(), std::set<int>{0}) << c.name;
    EXPECT_EQ(layer.tileSet().region(box).fingerprint(), c.boxFingerprint) << c.name;
    // The row peaks at x = 6, whose centre 6.5 is only 0.2 from the dab's 6.3. Column 5 is 0.8
    // away and column 7 is 1.2 away, hence 235 and 216 on its two sides.
    for (int x = 0; x < 13; ++x) {
      EXPECT_EQ(layer.pixel(x, 5), c.row5[x]) << c.name << " x " << x;
    }
    // Outside the box nothing moved.
    EXPECT_EQ(layer.pixel(13, 5), c.background) << c.name;
    EXPECT_EQ(layer.pixel(5, 12), c.background) << c.name;
  }
}

// Points through one stroke; returns the stroke's dirty rectangle.
IRect paint(OmbrelDocument& document, const BrushSettings& settings,
            const std::vector<StrokePoint>& points, const OmbrelColor& color = OmbrelColor::black,
            int holds = 0) {
  BrushStroke stroke(document, active(document), settings, color, 7);
  for (const StrokePoint& p : points) stroke.add(p);
  // With an airbrush rate of 1, holding for one second adds one dab at the last point, so the
  // count of holds is the count of extra dabs.
  for (int i = 0; i < holds; ++i) stroke.hold(1);
  stroke.end();
  return stroke.dirty();
}

TEST(BrushDabTest, CoverageCeilings) {
  struct Case {
    std::string name;
    RGBA8 background;
    BrushKind kind;
    double opacity, flow;
    std::vector<double> xs;  // along y = 10.5
    int holds;               // airbrush dabs at the last point, at one per second
    int strokes;
    // The pixel's centre (11.5, 10.5) is 1.5 from dabs at x = 10 and x = 13 and 0.5 from one at
    // 11, well inside the hard radius of 5, so edge softness plays no part in the expected bytes.
    RGBA8 expected;  // at (11, 10), fully covered by every dab
  };
  const Case cases[] = {
      {"one dab at half opacity",
       {0, 0, 0, 0},
       BrushKind::paint,
       0.5,
       1,
       {10},
       0,
       1,
       rgba(0, 0, 0, 128)},
      {"overlapping dabs stay at the ceiling",
       {0, 0, 0, 0},
       BrushKind::paint,
       0.5,
       1,
       {10, 13, 10, 13},
       0,
       1,
       rgba(0, 0, 0, 128)},
      {"a second stroke blends over the first",
       {0, 0, 0, 0},
       BrushKind::paint,
       0.5,
       1,
       {10, 13},
       0,
       2,
       rgba(0, 0, 0, 192)},
      {"flow, one dab", {0, 0, 0, 0}, BrushKind::paint, 1, 0.5, {11}, 0, 1, rgba(0, 0, 0, 128)},
      {"flow, two dabs", {0, 0, 0, 0}, BrushKind::paint, 1, 0.5, {11}, 1, 1, rgba(0, 0, 0, 191)},
      {"flow, three dabs", {0, 0, 0, 0}, BrushKind::paint, 1, 0.5, {11}, 2, 1, rgba(0, 0, 0, 223)},
      {"erase", {255, 255, 255, 255}, BrushKind::erase, 1, 1, {10, 13}, 0, 1, rgba(0, 0, 0, 0)},
      {"half erase however often",
       {255, 255, 255, 255},
       BrushKind::erase,
       0.5,
       1,
       {10, 13, 10, 13, 10},
       3,
       1,
       rgba(128, 128, 128, 128)},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(32, 24);
    active(document)->fillAll(c.background);
    const BrushSettings settings = brush(c.kind, [&](BrushSettings& b) {
      b.size = 10;
      b.hardness = 1;
      b.spacing = 0.3;
      b.opacity = c.opacity;
      b.flow = c.flow;
      b.airbrush = true;
      b.airbrushRate = 1;
    });
    // The empty braces make a default colour, not the helper's black default argument. The
    // expected values rely on that colour being opaque black.
    for (int s = 0; s < c.strokes; ++s) paint(document, settings, row(10.5, c.xs), {}, c.holds);
    EXPECT_EQ(active(document)->pixel(11, 10), c.expected)
        << c.name << ": " << bytes(active(document)->pixel(11, 10));
  }
}

TEST(BrushDabTest, AStrokeNeverRisesAboveItsCeiling) {
  // A soft brush scrubbed back and forth: however many dabs overlap, a pixel gets at most the
  // opacity's share of paint, over transparency (left) and over opaque grey (right).
  OmbrelDocument document(120, 60);
  Layer& layer = *active(document);
  RGBABuffer start(120, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 60; x < 120; ++x)
      std::memcpy(start.row(y) + x * 4, rgba(100, 100, 100, 255).data(), 4);
  }
  layer.load(start);
  std::vector<StrokePoint> scrub;
  // Alternates between x = 10 and x = 110 while y goes from 20 to 42 in steps of 2. With a radius
  // of 15 the passes overlap heavily in both halves.
  for (int i = 0; i < 12; ++i) scrub.emplace_back(i % 2 ? 110 : 10, 20 + i * 2);
  paint(document,
        brush(BrushKind::paint,
              [](BrushSettings& b) {
                b.size = 30;
                b.hardness = 0.3;
                b.opacity = 0.4;
                b.flow = 0.3;
                b.spacing = 0.05;
              }),
        scrub);
  // The per-pixel limits would also hold on a layer that was never painted, so the extremes are
  // tracked to show that paint arrived. They start at the far ends, 0 and 255, so that only pixels
  // actually read can set them.
  int mostAlpha = 0, leastGrey = 255;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      const RGBA8 p = layer.pixel(x, y);
      if (x < 60) {
        ASSERT_LE(p[3], 102) << x << ", " << y;  // 0.4 × 255
        mostAlpha = std::max<int>(mostAlpha, p[3]);
      } else {
        ASSERT_GE(p[0], 60) << x << ", " << y;  // 100 × (1 − 0.4)
        // Black at 0.4 over opaque grey leaves alpha whole: 102 + 255 × 0.6 = 255.
        ASSERT_EQ(p[3], 255) << x << ", " << y;
        leastGrey = std::min<int>(leastGrey, p[0]);
      }
    }
  }
  // The overlaps did build up to the ceiling.
  EXPECT_EQ(mostAlpha, 102);
  EXPECT_EQ(leastGrey, 60);
}

// The lock holds back paint only. Paint recolours the opaque half and leaves transparent pixels
// empty, while the eraser still takes alpha from 255 to 0.
TEST(BrushDabTest, AlphaLockedLayersKeepTheirAlphaWhilePainting) {
  struct Case {
    std::string name;
    BrushKind kind;
    RGBA8 painted;      // at (10, 10), opaque white before
    RGBA8 transparent;  // at (40, 10), transparent before
  };
  const Case cases[] = {
      {"paint", BrushKind::paint, rgba(255, 0, 0, 255), rgba(0, 0, 0, 0)},
      {"erase lowers alpha all the same", BrushKind::erase, rgba(0, 0, 0, 0), rgba(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(64, 20);
    Layer& layer = *active(document);
    RGBABuffer start(64, 20);
    // Fills all four bytes of columns 0 to 31, giving opaque white there. Columns 32 to 63 stay
    // transparent, so the stroke from x = 5 to x = 45 crosses both kinds of pixel.
    for (int y = 0; y < 20; ++y) std::memset(start.row(y), 255, 32 * 4);
    layer.load(start);
    layer.alphaLocked = true;
    paint(document,
          brush(c.kind,
                [](BrushSettings& b) {
                  b.size = 12;
                  b.hardness = 1;
                }),
          row(10.5, {5, 45}), OmbrelColor(1, 0, 0, 1));
    EXPECT_EQ(layer.pixel(10, 10), c.painted) << c.name << ": " << bytes(layer.pixel(10, 10));
    EXPECT_EQ(layer.pixel(40, 10), c.transparent) << c.name;
  }
}

// The expected alphas fit a one-pixel edge ramp: coverage is radius − distance + 0.5, held between
// 0 and 1, with the distance taken from the pixel's centre. The tiny dab gets radius 0.5, so its
// own pixel at distance 0 has coverage 1 and its neighbours at distance 1 have 0.
TEST(BrushDabTest, EdgeCasesOfTheStamp) {
  struct Case {
    std::string name;
    std::function<void(BrushSettings&)> tweak;
    std::vector<StrokePoint> points;
    std::vector<std::pair<std::array<int, 2>, int>> alphas;  // pixel, expected alpha
    IRect dirty;
  };
  const Case cases[] = {
      // Pressure 0 makes a diameter of 0.4, and the stamp never goes below radius 0.5.
      {"tiny hard dab",
       [](BrushSettings& b) {
         b.size = 1;
         b.pressureSize = true;
         b.minSize = 0.4;
         b.hardness = 1;
       },
       {StrokePoint(5.5, 5.5, 0)},
       {{{5, 5}, 255}, {{6, 5}, 0}, {{5, 4}, 0}},
       {4, 4, 4, 4}},
      {"centred off the canvas but within reach",
       [](BrushSettings& b) {
         // The radius is 5 and the centre lies 3.25 left of the canvas. Pixel 1 has its centre at
         // 1.5, a distance of 4.75, so its coverage is 5 − 4.75 + 0.5 = 0.75, or 191. Pixel 2 is
         // 5.75 away and gets nothing.
         b.size = 10;
         b.hardness = 1;
       },
       {StrokePoint(-3.25, 10.5)},
       {{{0, 10}, 255}, {{1, 10}, 191}, {{2, 10}, 0}},
       {0, 4, 3, 13}},
      {"wholly off the canvas",
       [](BrushSettings& b) {
         // The dab ends at x = −15, so it touches no pixel and the dirty rectangle must stay
         // empty.
         b.size = 10;
         b.hardness = 1;
       },
       {StrokePoint(-20, 10.5)},
       {{{0, 10}, 0}},
       IRect::zero},
      {"zero opacity",
       [](BrushSettings& b) { b.opacity = 0; },
       {StrokePoint(10, 10)},
       {{{10, 10}, 0}},
       IRect::zero},
      // An ellipse twice as long as it is wide, its long axis along y.
      {"angled ellipse",
       [](BrushSettings& b) {
         b.size = 16;
         b.hardness = 1;
         // Offsets across the short axis count double here. Pixel (16, 23) is 0.5 across and 7.5
         // along, which makes a distance of √(1 + 56.25), about 7.57, and a coverage of 0.93, or
         // 238. The dirty rectangle uses the long radius of 8 in both directions: 16 − 9 = 7 to 16
         // + 9 = 25, which is 19 pixels.
         b.roundness = 0.5;
         b.angle = 90;
       },
       {StrokePoint(16, 16)},
       {{{16, 22}, 255}, {{16, 9}, 255}, {{16, 23}, 238}, {{19, 16}, 255}, {{21, 16}, 0}},
       {7, 7, 19, 19}},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(32, 32);
    const IRect dirty = paint(document, brush(BrushKind::paint, c.tweak), c.points);
    EXPECT_EQ(dirty, c.dirty) << c.name << ": " << dirty.description();
    for (const auto& [pixel, alpha] : c.alphas) {
      EXPECT_EQ(active(document)->pixel(pixel[0], pixel[1])[3], alpha)
          << c.name << " at " << pixel[0] << ", " << pixel[1];
    }
  }
}

TEST(BrushDabTest, PaperGrainShapesTexturedDabs) {
  const PaperGrain::Texels& grain = PaperGrain::values();
  struct Case {
    double texture;
    bool followsGrain;
  };
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    OmbrelDocument document(256, 256);
    paint(document,
          brush(BrushKind::paint,
                [&](BrushSettings& b) {
                  b.size = 200;
                  b.hardness = 1;
                  b.texture = c.texture;
                }),
          {StrokePoint(128, 128)});
    int checked = 0;
    // The window stays inside the fully covered part of the dab: its corner pixels are 67.5 from
    // the centre in x and in y, about 95.5 in all, against a radius of 100. Alpha there depends on
    // the grain alone.
    for (int y = 60; y < 196; ++y) {
      for (int x = 60; x < 196; ++x) {
        const int alpha = active(document)->pixel(x, y)[3];
        // The grain is laid out 256 texels to a row and lines up with the canvas origin, so canvas
        // coordinates index it directly.
        const float g = grain[static_cast<std::size_t>(y) * 256 + x];
        const int expected = c.followsGrain ? static_cast<int>(g * 255 + 0.5f) : 255;
        ASSERT_NEAR(alpha, expected, 1) << c.texture << " at " << x << ", " << y;
        // The tolerance of 1 would let a trace of paint through, so texels of exactly 0 are
        // checked on their own.
        if (c.followsGrain && g == 0) {
          ASSERT_EQ(alpha, 0);
        }
        ++checked;
      }
    }
    EXPECT_GT(checked, 0);
  }
}

// The stroke from x = 5 to x = 35 with radius 6 reaches past both canvas edges along row 10. Empty
// pixels on the left therefore come from the selection, not from a brush that missed them, and the
// half-selected column 19 takes 128.
TEST(BrushDabTest, SelectionScalesPaint) {
  OmbrelDocument document(40, 20);
  std::vector<std::uint8_t> mask(40 * 20, 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 20; x < 40; ++x) mask[static_cast<std::size_t>(y) * 40 + x] = 255;
    mask[static_cast<std::size_t>(y) * 40 + 19] = 128;
  }
  document.setSelection(Selection::fromMask(mask, 40, 20));
  paint(document,
        brush(BrushKind::paint,
              [](BrushSettings& b) {
                b.size = 12;
                b.hardness = 1;
              }),
        row(10.5, {5, 35}));
  const Layer& layer = *active(document);
  for (int x = 0; x < 19; ++x) EXPECT_EQ(layer.pixel(x, 10), rgba(0, 0, 0, 0)) << x;
  EXPECT_EQ(layer.pixel(19, 10), rgba(0, 0, 0, 128));
  for (int x = 20; x < 40; ++x) EXPECT_EQ(layer.pixel(x, 10), rgba(0, 0, 0, 255)) << x;
}

// The stamp's exact bytes for each of its paths, pinned: hard and smooth edges, round and
// elliptic dabs, partial flow and opacity, erasing, the alpha lock, paper grain and a selection,
// over a background that is opaque, translucent and transparent in turn.
TEST(BrushDabTest, StampBytesArePinned) {
  constexpr int kSide = 300;
  RGBABuffer background(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Cells of 40 by 70 pixels cycle through the three kinds of background: opaque, alpha 90 to
      // 209, and transparent.
      const int band = (x / 40 + y / 70) % 3;
      const auto a = static_cast<std::uint8_t>(band == 0   ? 255
                                               : band == 1 ? 90 + (x * 7 + y) % 120
                                                           : 0);
      std::uint8_t* p = background.row(y) + 4 * x;
      // Scaling by alpha keeps the colour premultiplied, so no channel exceeds a. At (40, 0) alpha
      // is 90 + 280 % 120 = 130 and red is 120 × 130 / 255 = 61.
      p[0] = static_cast<std::uint8_t>((x * 3 + y) % 256 * a / 255);
      p[1] = static_cast<std::uint8_t>((x + 5 * y) % 256 * a / 255);
      p[2] = static_cast<std::uint8_t>((x * y) % 256 * a / 255);
      p[3] = a;
    }
  }
  std::vector<std::uint8_t> mask(kSide * kSide);
  // The index modulo the width is the column, so the selection rises from 0 to 255 across the
  // canvas. The cast wraps at column 256, where it starts again at 0 and climbs to 43.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(i % kSide);
  struct Case {
    const char* name;
    std::function<void(BrushSettings&)> tweak;
    bool alphaLocked = false;
    bool selected = false;
    // Any change to the background, the mask, the stroke's path or the brush settings changes
    // these values too, not just a change to the stamp. The alpha-locked case has the same erased
    // value as the plain hard 60 brush, because the lock does not affect erasing.
    std::uint64_t painted, erased;  // the layer's fingerprints
  };
  const auto sized = [](double size, double hardness) {
    return [=](BrushSettings& b) {
      b.size = size;
      b.hardness = hardness;
      b.spacing = 0.1;
    };
  };
  const Case cases[] = {
      {"hard 60", sized(60, 1), false, false, 0xa8d86f67af891e74ull, 0xaf28b1f6dbcbbc80ull},
      {"soft 60", sized(60, 0), false, false, 0x06155a66b1a74c98ull, 0xd862641b25dfc333ull},
      {"half-hard 90", sized(90, 0.5), false, false, 0x10d55ed515dbab16ull, 0x9ae8c1ca1a21b314ull},
      {"hard 3", sized(3, 1), false, false, 0x90c3b6fdf014e2cfull, 0xb80a23123852a0daull},
      {"hard elliptic",
       [&](BrushSettings& b) {
         sized(70, 1)(b);
         b.roundness = 0.4;
         b.angle = 30;
       },
       false, false, 0x5e325313925e7d12ull, 0x81408d136d0741c3ull},
      {"soft, flow and opacity",
       [&](BrushSettings& b) {
         sized(50, 0.2)(b);
         b.flow = 0.3;
         b.opacity = 0.7;
       },
       false, false, 0x923c0f2b51912410ull, 0x0d6c39ff724f3d1bull},
      {"hard, alpha locked", sized(60, 1), true, false, 0x51f75ae7b2e79912ull,
       0xaf28b1f6dbcbbc80ull},
      {"hard, selection", sized(60, 1), false, true, 0x7faee25b103ae852ull, 0x1b718605251fb129ull},
      {"hard, paper grain",
       [&](BrushSettings& b) {
         sized(60, 1)(b);
         b.texture = 0.6;
       },
       false, false, 0x4bcea011e4f953daull, 0x644fc31c11607f5full},
  };
  for (const Case& c : cases) {
    for (const BrushKind kind : {BrushKind::paint, BrushKind::erase}) {
      // Paint and erase start from separate documents, so the erased value is taken from the
      // untouched background and not from the painted result.
      OmbrelDocument document(kSide, kSide);
      active(document)->load(background);
      active(document)->alphaLocked = c.alphaLocked;
      if (c.selected) document.setSelection(Selection::fromMask(mask, kSide, kSide));
      std::vector<StrokePoint> points;
      for (int i = 0; i <= 12; ++i) {
        // The path runs from x = 20 to x = 278 and swings within 90 of y = 150. Wide dabs at its
        // ends run over the left and right canvas edges, so clipping is part of what is pinned.
        points.emplace_back(20 + 21.5 * i, 150 + 90 * std::sin(i * 0.7), 1);
      }
      paint(document, brush(kind, c.tweak), points, OmbrelColor(0.8, 0.25, 0.1, 1));
      EXPECT_EQ(active(document)->tileSet().fingerprint(),
                kind == BrushKind::paint ? c.painted : c.erased)
          << c.name << ", " << rawValue(kind);
    }
  }
}

}  // namespace
}  // namespace lumatel
