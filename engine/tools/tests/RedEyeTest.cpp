#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/TileSet.h"
#include "engine/tools/RedEye.h"
#include "engine/tools/tests/ToolPictures.h"

namespace lumatel {
namespace {

using testing::picture;

RGBA8 opaque(double r, double g, double b) {
  const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
  return {byte(r), byte(g), byte(b), 255};
}

// The correction of one pixel worked from the rule, in doubles.
RGBA8 corrected(const RGBA8& p, double e, double darken) {
  const double a = p[3], red = p[0] / a, green = p[1] / a, blue = p[2] / a;
  const double w = std::min(2.5 * (red - std::max(green, blue)), 1.0) * e;
  const double values[3] = {red + w * ((green + blue) * 0.5 * (1 - 0.6 * darken) - red),
                            green * (1 - w * 0.3 * darken), blue * (1 - w * 0.3 * darken)};
  RGBA8 out = p;
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<std::uint8_t>(std::clamp(values[c], 0.0, 1.0) * a + 0.5);
  }
  return out;
}

TEST(RedEyeTest, RedPupilPixelsBecomeDarkAndNeutralAndOthersStay) {
  struct Case {
    const char* what;
    RGBA8 pixel;
    double darken;
    bool changes;
  };
  const Case cases[] = {
      {"a saturated red pupil", opaque(0.8, 0.1, 0.1), 0.5, true},
      {"without darkening only the red cast goes", opaque(0.8, 0.1, 0.1), 0, true},
      {"half transparent: alpha stays", {102, 13, 13, 128}, 0.5, true},
      {"skin: green and blue too strong", opaque(0.9, 0.7, 0.6), 0.5, false},
      {"pale: not red enough", opaque(0.5, 0.45, 0.4), 0.5, false},
      {"dark: red below a quarter", opaque(0.24, 0.0, 0.0), 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileSet raster = TileSet::from(picture(40, 40, [&](int, int) { return c.pixel; }));
    const std::int64_t count = RedEye::fix(raster, {20, 20}, 12, c.darken);
    const RGBA8 expected = c.changes ? corrected(c.pixel, 1, c.darken) : c.pixel;
    EXPECT_EQ(raster.pixel(20, 20), expected);
    EXPECT_EQ(raster.pixel(20, 20)[3], c.pixel[3]);
    EXPECT_EQ(raster.pixel(20, 2), c.pixel);  // outside the circle
    EXPECT_EQ(count > 0, c.changes);
  }
  // The worked example: red 0.1 x 0.7 = 0.07, green and blue 0.1 x 0.85 = 0.085.
  EXPECT_EQ(corrected(opaque(0.8, 0.1, 0.1), 1, 0.5), (RGBA8{18, 22, 22, 255}));
  // darken 0: red becomes the mean of green and blue, which keep their value.
  EXPECT_EQ(corrected(opaque(0.8, 0.1, 0.1), 1, 0), (RGBA8{26, 26, 26, 255}));
}

TEST(RedEyeTest, SmallPupilsFadeOverTheRadiusItself) {
  const RGBA8 red = opaque(0.9, 0.05, 0.05);
  struct Case {
    PointF centre;
    int x, y;
    double e;  // the fade at that pixel: r - d, at most 1, for r = 2
  };
  const Case cases[] = {
      {{10, 10}, 9, 9, 1},        // d = 0.71
      {{10.5, 10}, 10, 11, 0.5},  // d = 1.5
      {{10.5, 10}, 10, 8, 0.5},   // d = 1.5 the other way
      {{10, 10}, 11, 11, 2 - std::hypot(1.5, 1.5)},
  };
  for (const Case& c : cases) {
    TileSet raster = TileSet::from(picture(20, 20, [&](int, int) { return red; }));
    RedEye::fix(raster, c.centre, 2, 0.5);
    EXPECT_EQ(raster.pixel(c.x, c.y), c.e > 0 ? corrected(red, c.e, 0.5) : red)
        << c.x << "," << c.y;
  }
  // At radius 8 the fade spans the outer quarter: full at 6 from the centre, half at 7.
  TileSet raster = TileSet::from(picture(30, 30, [&](int, int) { return red; }));
  RedEye::fix(raster, {15.5, 15.5}, 8, 0.5);
  EXPECT_EQ(raster.pixel(15, 9), corrected(red, 1, 0.5));
  EXPECT_EQ(raster.pixel(15, 8), corrected(red, 0.5, 0.5));
}

TEST(RedEyeTest, CountsChangedPixelsAndCopiesOnlyTheTilesThatChange) {
  // Two red eyes on skin across a 600 x 300 picture (six tiles); only the first is fixed.
  const RGBA8 skin = opaque(0.9, 0.7, 0.6), red = opaque(0.85, 0.1, 0.12);
  const RGBABuffer in = picture(600, 300, [&](int x, int y) {
    const bool eye = std::hypot(x + 0.5 - 100, y + 0.5 - 100) < 10 ||
                     std::hypot(x + 0.5 - 400, y + 0.5 - 100) < 10;
    if (x < 300 && y > 256) return RGBA8{0, 0, 0, 0};
    return eye ? red : skin;
  });
  TileSet raster = TileSet::from(in);
  raster.freeze();
  const TileSet before = raster;
  const std::int64_t count = RedEye::fix(raster, {100, 100}, 12, 0.5);
  int changed = 0;
  const RGBABuffer out = raster.toBuffer();
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 600; ++x) changed += out.pixel(x, y) != in.pixel(x, y);
  }
  EXPECT_EQ(count, changed);
  EXPECT_GT(count, 250);
  EXPECT_EQ(out.pixel(400, 100), red);
  EXPECT_NE(raster.tile(0), before.tile(0));
  EXPECT_FALSE(raster.tile(0)->frozen());
  for (int i = 1; i < raster.grid().count(); ++i) EXPECT_EQ(raster.tile(i), before.tile(i)) << i;

  // A circle over skin only, over transparent pixels or off the raster changes nothing.
  for (const PointF centre : {PointF{200, 200}, PointF{50, 280}, PointF{-40, 50}}) {
    EXPECT_EQ(RedEye::fix(raster, centre, 12, 0.5), 0);
  }
  for (int i = 1; i < raster.grid().count(); ++i) EXPECT_EQ(raster.tile(i), before.tile(i)) << i;
}

TEST(RedEyeTest, CentresAndRadiiThatAreNotFiniteChangeNothing) {
  TileSet raster = TileSet::from(picture(30, 30, [](int, int) { return opaque(0.9, 0.1, 0.1); }));
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RedEye::fix(raster, {std::nan(""), 10}, 5, 0.5), 0);
  EXPECT_EQ(RedEye::fix(raster, {10, inf}, 5, 0.5), 0);
  EXPECT_EQ(RedEye::fix(raster, {10, 10}, inf, 0.5), 0);
  EXPECT_EQ(RedEye::fix(raster, {10, 10}, -3, 0.5), 0);
  EXPECT_EQ(RedEye::fix(raster, {1e300, -1e300}, 1e300, 0.5), 0);
  EXPECT_EQ(raster.pixel(10, 10), opaque(0.9, 0.1, 0.1));
}

}  // namespace
}  // namespace lumatel
