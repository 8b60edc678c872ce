/*
 * Lays an adjustment layer over a picture, renders it and judges the result in three ways: fixed
 * expected bytes, the direction in which a colour moves, and a comparison with a reference
 * rendering. The first two read single pixels through a small document holder, which suffices
 * because the picture below is one flat colour. The last skips the document, plans the layers
 * directly and compares whole renderings over pixels of many alphas. Fixed results allow a
 * difference of 1 per channel for rounding.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/document/tests/RendererFixture.h"

namespace lumatel {
namespace {

// With 64 columns, the ramps of x * 4 in the last test reach 252 and never wrap around a byte.
constexpr int kWidth = 64, kHeight = 8;

// Masks and rasters are made on this one grid, which has the same sides as the document, so their
// pixels line up.
const TileGrid& canvas() {
  static const TileGrid grid(kWidth, kHeight);
  return grid;
}

// A picture of one colour under an adjustment layer.
struct Adjusted {
  LumatelDocument document;
  Uuid adjustment;

  // The adjustment goes after the flat colour in the list, which puts it above. It is copied into
  // the vector, so its id can still be read for the second member.
  Adjusted(const RGBA8& below, LumatelLayer layer)
      : document(kWidth, kHeight, 72,
                 std::vector{
                     pixelLayerOf("Below", paintedRaster(canvas(), {0, 0, kWidth, kHeight}, below)),
                     layer},
                 std::nullopt),
        adjustment(layer.id) {}

  // Row 0 stands for the whole column, since neither the colour nor the masks used with it vary
  // with y.
  RGBA8 at(int x = 0) const { return LumatelRenderer::pixel(document, x, 0); }
};

// An empty edit tests false and is skipped, which leaves the type's default settings.
AdjustmentSpec specOf(AdjustmentType type, const std::function<void(AdjustmentSpec&)>& edit = {}) {
  AdjustmentSpec spec(type);
  if (edit) edit(spec);
  return spec;
}

RGBA8 adjustedBy(const AdjustmentSpec& spec, const RGBA8& below) {
  return Adjusted(below, adjustmentLayerOf(spec)).at();
}

// Colours are premultiplied: inverting 100 at alpha 128 gives 128 - 100 = 28, not 155.
TEST(AdjustmentLayerTest, EachKindChangesColoursAsItsFormulaSays) {
  using T = AdjustmentType;
  struct Case {
    const char* name;
    AdjustmentSpec spec;
    RGBA8 below;
    RGBA8 expected;
  };
  // Two derived results: saturation -100 keeps the middle of the largest and smallest channel,
  // (200 + 50) / 2 = 125, and lightness +50 goes half of the way to white, 100 + 155 / 2 = 177.5,
  // so 178.
  const Case cases[] = {
      {"invert", specOf(T::invert), {200, 100, 50, 255}, {55, 155, 205, 255}},
      {"hue +180 turns red into cyan",
       specOf(T::hueSaturation, [](auto& s) { s.hue = 180; }),
       {255, 0, 0, 255},
       {0, 255, 255, 255}},
      {"saturation -100 gives grey",
       specOf(T::hueSaturation, [](auto& s) { s.saturation = -100; }),
       {200, 100, 50, 255},
       {125, 125, 125, 255}},
      {"lightness +50",
       specOf(T::hueSaturation, [](auto& s) { s.lightness = 50; }),
       {100, 100, 100, 255},
       {178, 178, 178, 255}},
      {"black & white: reds at 100 % make red white",
       specOf(T::blackWhite, [](auto& s) { s.bw[0] = 100; }),
       {255, 0, 0, 255},
       {255, 255, 255, 255}},
      {"black & white: reds at 0 % make red black",
       specOf(T::blackWhite, [](auto& s) { s.bw[0] = 0; }),
       {255, 0, 0, 255},
       {0, 0, 0, 255}},
      {"black & white with short weights",
       specOf(T::blackWhite, [](auto& s) { s.bw = {100}; }),
       {255, 0, 0, 255},
       {255, 255, 255, 255}},
      {"gradient map black to red maps white to red",
       specOf(T::gradientMap,
              [](auto& s) {
                // White has the greatest brightness and so lands on the stop at 1, which is pure
                // red.
                s.stops = {{0, RGBA::black}, {1, RGBA{1, 0, 0, 1}}};
              }),
       {255, 255, 255, 255},
       {255, 0, 0, 255}},
      {"gradient map black to red keeps black",
       specOf(T::gradientMap,
              [](auto& s) {
                s.stops = {{0, RGBA::black}, {1, RGBA{1, 0, 0, 1}}};
              }),
       {0, 0, 0, 255},
       {0, 0, 0, 255}},
      {"threshold 128 darkens 100", specOf(T::threshold), {100, 100, 100, 255}, {0, 0, 0, 255}},
      {"threshold 128 lightens 200",
       specOf(T::threshold),
       {200, 200, 200, 255},
       {255, 255, 255, 255}},
      {"colour balance with short rows",
       specOf(T::colorBalance, [](auto& s) { s.balance = {{}}; }),
       {90, 120, 30, 255},
       {90, 120, 30, 255}},
      {"inside a half-transparent pixel",
       specOf(T::invert),
       {100, 50, 25, 128},
       {28, 78, 103, 128}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(adjustedBy(c.spec, c.below), c.expected, 1)) << c.name;
  }
}

// These kinds are held to inequalities, so their exact curves may be tuned without touching the
// test.
TEST(AdjustmentLayerTest, KindsWithoutFixedResultsMoveColoursTheRightWay) {
  using T = AdjustmentType;
  // The distance between the largest and smallest channel serves as the measure of saturation;
  // grey gives 0.
  const auto spread = [](const RGBA8& p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  };
  const auto luminance = [](const RGBA8& p) { return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]; };

  const AdjustmentSpec shadowsRed = specOf(T::colorBalance, [](auto& s) { s.balance[0][0] = 100; });
  const RGBA8 dark = adjustedBy(shadowsRed, {40, 40, 40, 255});
  const RGBA8 light = adjustedBy(shadowsRed, {220, 220, 220, 255});
  // Both inputs are grey, so any lead of red over green comes from the adjustment. Row 0 must act
  // mainly on dark colours.
  EXPECT_GT(dark[0] - dark[1], 5 * (light[0] - light[1]));

  const RGBA8 grey{128, 128, 128, 255};
  const RGBA8 shifted =
      adjustedBy(specOf(T::colorBalance, [](auto& s) { s.balance[1][0] = 60; }), grey);
  EXPECT_GT(shifted[0], shifted[1]);
  // Red rises, yet the weighted brightness stays, so the other channels have to give way.
  EXPECT_NEAR(luminance(shifted), luminance(grey), 1.0);

  const AdjustmentSpec vibrant = specOf(T::vibrance, [](auto& s) { s.vibrance = 100; });
  const RGBA8 dull{150, 130, 120, 255}, vivid{230, 40, 30, 255};
  // Growth is compared relative to the start: spreads are 30 and 200, so if the vivid colour
  // stayed at 200 the dull one would have to exceed 45. The cast keeps the left side from being an
  // integer division.
  EXPECT_GT(double(spread(adjustedBy(vibrant, dull))) / spread(dull),
            1.5 * spread(adjustedBy(vibrant, vivid)) / spread(vivid));

  const RGBA8 warmed = adjustedBy(specOf(T::photoFilter), grey);
  EXPECT_GT(warmed[0], warmed[2]);
}

TEST(AdjustmentLayerTest, OpacityMaskModeAndVisibilityWeighTheChange) {
  const RGBA8 below{200, 100, 50, 255}, inverted{55, 155, 205, 255};
  struct Case {
    const char* name;
    std::function<void(LumatelLayer&)> edit;
    RGBA8 left, right;  // at x 0 and at x 63
  };
  // Half opacity gives (200 + 55) / 2 = 127.5, and the other two channels average to the same
  // value. Multiply gives 200 * 55 / 255 = 43 for red.
  const Case cases[] = {
      {"opacity 0", [](LumatelLayer& l) { l.opacity = 0; }, below, below},
      {"hidden", [](LumatelLayer& l) { l.isVisible = false; }, below, below},
      {"fill opacity has no effect", [](LumatelLayer& l) { l.fillOpacity = 0; }, inverted,
       inverted},
      {"half opacity lies halfway",
       [](LumatelLayer& l) { l.opacity = 0.5; },
       {128, 128, 128, 255},
       {128, 128, 128, 255}},
      {"a mask hiding the left half",
       [](LumatelLayer& l) {
         // A mask's alpha is the amount hidden, so 255 in columns 0 to 31 shuts the adjustment out
         // there, and unpainted column 63 gets it in full.
         l.mask = paintedRaster(canvas(), {0, 0, kWidth / 2, kHeight}, {255, 255, 255, 255});
       },
       below, inverted},
      {"multiply blends the adjusted colour over the unadjusted one",
       [](LumatelLayer& l) { l.blendMode = BlendMode::multiply; },
       {43, 61, 40, 255},
       {43, 61, 40, 255}},
  };
  for (const Case& c : cases) {
    // A fresh layer for each case keeps one edit from leaking into the next.
    LumatelLayer layer = adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert));
    c.edit(layer);
    const Adjusted adjusted(below, layer);
    EXPECT_TRUE(near(adjusted.at(0), c.left, 1)) << c.name;
    EXPECT_TRUE(near(adjusted.at(kWidth - 1), c.right, 1)) << c.name;
  }
}

// Every kind with an opacity, a mask, a mode and pixels of every alpha, against the plain
// definition.
TEST(AdjustmentLayerTest, EveryKindRendersAsDefinedWithOpacityMaskAndMode) {
  // Each channel is scaled by a / 255 from a value of at most 255, so it never exceeds alpha, as
  // premultiplied pixels require. At (1, 0) alpha is 248 and red is 4 * 248 / 255 = 3.
  const TileSet below = rasterOf(canvas(), [](int x, int y) -> RGBA8 {
    const int a = (x * 37 + y * 11) % 5 == 0 ? 0 : 255 - (x * 7 + y * 29) % 256;
    return {static_cast<std::uint8_t>(x * 4 * a / 255), static_cast<std::uint8_t>(y * 30 * a / 255),
            static_cast<std::uint8_t>((x * y) % 256 * a / 255), static_cast<std::uint8_t>(a)};
  });
  // Hiding grows from 0 in the first column to 252 in the last, so partial mask values are covered
  // as well.
  const TileSet mask = rasterOf(canvas(), [](int x, int) -> RGBA8 {
    const auto m = static_cast<std::uint8_t>(x * 4);
    return {m, m, m, m};
  });
  const BlendMode modes[] = {BlendMode::normal, BlendMode::screen, BlendMode::color,
                             BlendMode::softLight};
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    for (BlendMode mode : modes) {
      for (bool masked : {false, true}) {
        AdjustmentSpec spec(type);
        // These settings are applied whatever the type, so the kinds that use them are not tested
        // at their defaults.
        spec.hue = 40;
        spec.saturation = 30;
        spec.balance[2][1] = -70;
        spec.vibrance = 60;
        spec.exposure = 0.7;
        LumatelLayer adjustment = adjustmentLayerOf(spec, mode, 0.7);
        if (masked) adjustment.mask = mask;
        // A new cache per combination keeps entries of an earlier one out of this plan.
        RenderCache cache;
        const std::vector<PlanNode> plan = LumatelRenderer::plan(
            std::vector{pixelLayerOf("Below", below), adjustment}, canvas(), cache);
        expectRendersAsReference(plan, canvas(),
                                 std::string(rawValue(type)) + " in " +
                                     std::string(rawValue(mode)) + (masked ? " with a mask" : ""));
      }
    }
  }
}

}  // namespace
}  // namespace lumatel
