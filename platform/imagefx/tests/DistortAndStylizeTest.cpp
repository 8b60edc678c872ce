/*
 * Runs the distortion and stylizing filters by name on synthetic pictures and checks properties of
 * the results: where pixels may change, which way they move, how many colours remain and how
 * bright chosen pixels become. Most tests call filtered(), which clamps the picture, sets the
 * inputs and renders the picture's own extent. Exact bytes are asserted where an effect is neutral
 * or its arithmetic is simple, and thresholds elsewhere. Filter centres are plane points with y
 * up, but Pixels::at() counts rows from the top, so a smaller row number means higher in the
 * picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::busyPicture;
using testing::filtered;
using testing::makePixels;
using testing::Pixels;

// Opaque black with white where `lit` says; 81 x 81 unless told.
Pixels whiteOnBlack(const std::function<bool(int, int)>& lit, int width = 81, int height = 81) {
  // The || binds tighter than the ?:, so channel 3 is 255 at every pixel and `lit` decides the
  // colour channels.
  return makePixels(FxFormat::rgba8, width, height,
                    [&](int x, int y, int c) { return c == 3 || lit(x, y) ? 255 : 0; });
}

// The centre of raster pixel (40, 40) of an 81 x 81 picture on the plane (y up).
const PointF kMiddle{40.5, 40.5};

TEST(DistortAndStylizeTest, NeutralValuesLeaveThePictureAlone) {
  const Pixels picture = busyPicture(61, 43);
  const PointF center{30, 20};
  struct Case {
    const char* name;
    std::initializer_list<std::pair<std::string_view, FxValue>> inputs;
  };
  // Neutral can mean a zero strength or a geometry that changes nothing. The splash radius of 500
  // takes in the whole 61 x 43 picture, so no pixel lies beyond the rim, and pixellate blocks of
  // scale 1 hold one pixel each. For the vignette a zero in either input is enough.
  const Case cases[] = {
      {"CITwirlDistortion", {{"inputCenter", center}, {"inputRadius", 50.0}, {"inputAngle", 0.0}}},
      {"CIVortexDistortion", {{"inputCenter", center}, {"inputRadius", 50.0}, {"inputAngle", 0.0}}},
      {"CIBumpDistortion", {{"inputCenter", center}, {"inputRadius", 50.0}, {"inputScale", 0.0}}},
      {"CICircleSplashDistortion", {{"inputCenter", center}, {"inputRadius", 500.0}}},
      {"CIPixellate", {{"inputCenter", PointF{0, 0}}, {"inputScale", 1.0}}},
      {"CIBloom", {{"inputRadius", 10.0}, {"inputIntensity", 0.0}}},
      {"CIVignette", {{"inputIntensity", 0.0}, {"inputRadius", 1.0}}},
      {"CIVignette", {{"inputIntensity", 1.0}, {"inputRadius", 0.0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(filtered(c.name, picture, c.inputs), picture) << c.name;
}

TEST(DistortAndStylizeTest, DistortionsStayWithinTheirRadius) {
  const Pixels picture = busyPicture(81, 81, 3);
  for (const char* name : {"CITwirlDistortion", "CIVortexDistortion", "CIBumpDistortion"}) {
    // Angle and scale are not set, so the count below also relies on their defaults having a
    // visible effect.
    const Pixels out = filtered(name, picture, {{"inputCenter", kMiddle}, {"inputRadius", 20.0}});
    int changedInside = 0;
    for (int y = 0; y < 81; ++y) {
      for (int x = 0; x < 81; ++x) {
        // kMiddle is the centre of pixel (40, 40), so whole-number differences give the distance
        // between pixel centres. Row 40 is the middle of 81 rows, so flipping y changes nothing
        // here.
        const double d = std::hypot(x - 40.0, y - 40.0);
        const bool same = out.at(x, y, 0) == picture.at(x, y, 0);
        // The half pixel beyond radius 20 allows for blending at the rim. Changes are counted
        // below distance 15, and the band between is not judged.
        if (d >= 20.5) {
          ASSERT_TRUE(same) << name << " at " << x << "," << y;
        } else if (d < 15 && !same) {
          ++changedInside;
        }
      }
    }
    // About 700 pixels lie within distance 15, so more than 200 changes shows a real distortion
    // and not a few stray pixels.
    EXPECT_GT(changedInside, 200) << name;
  }
}

TEST(DistortAndStylizeTest, TwirlTurnsCounterClockwiseWithYUp) {
  // A dot 6 pixels right of the centre, turned by a quarter: it shows 6 pixels above it.
  const Pixels dot = whiteOnBlack([](int x, int y) { return x == 46 && y == 40; });
  // The radius is far larger than the dot's distance of 6, so that the dot takes close to the full
  // quarter turn.
  const Pixels turned = filtered(
      "CITwirlDistortion", dot,
      {{"inputCenter", kMiddle}, {"inputRadius", 400.0}, {"inputAngle", std::numbers::pi / 2}});
  // Row 34 is 6 above row 40 because rows count downwards. The threshold stays below 255 since
  // resampling may spread the dot over neighbouring pixels.
  EXPECT_GT(turned.at(40, 34, 0), 100);
  // Row 46 is where a clockwise turn would put the dot, and (46, 40) is where it started.
  EXPECT_EQ(turned.at(40, 46, 0), 0);
  EXPECT_EQ(turned.at(46, 40, 0), 0);
}

TEST(DistortAndStylizeTest, BulgeGrowsAndPinchShrinksTheMiddle) {
  const Pixels square =
      whiteOnBlack([](int x, int y) { return std::abs(x - 40) <= 5 && std::abs(y - 40) <= 5; });
  const auto whiteArea = [](const Pixels& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) n += p.at(x, y, 0) > 128;
    }
    return n;
  };
  const auto bumped = [&](double scale) {
    return whiteArea(
        filtered("CIBumpDistortion", square,
                 {{"inputCenter", kMiddle}, {"inputRadius", 30.0}, {"inputScale", scale}}));
  };
  // The square spans 35 to 45 both ways, 11 x 11 = 121 pixels. Checking that first proves the
  // measure before the bulge and pinch are compared with it.
  EXPECT_EQ(whiteArea(square), 121);
  EXPECT_GT(bumped(0.5), 170);
  EXPECT_LT(bumped(-0.5), 90);
}

TEST(DistortAndStylizeTest, CircleSplashRepeatsTheRimOutwards) {
  const Pixels picture = busyPicture(81, 81, 5);
  // A radius of 10 around x = 40.5 puts the rim at 50.5, the centre of column 50; that column is
  // what the pixels further right repeat.
  const Pixels out = filtered("CICircleSplashDistortion", picture,
                              {{"inputCenter", kMiddle}, {"inputRadius", 10.0}});
  for (int y = 31; y <= 49; ++y) {
    for (int x = 31; x <= 49; ++x) {
      // Stops half a pixel short of the rim, where the picture must be untouched.
      if (std::hypot(x - 40.0, y - 40.0) <= 9.5) {
        ASSERT_EQ(out.at(x, y, 1), picture.at(x, y, 1));
      }
    }
  }
  // Straight right of the centre every pixel beyond the rim shows the rim's pixel.
  for (int x = 51; x < 81; ++x) EXPECT_EQ(out.at(x, 40, 1), picture.at(50, 40, 1)) << x;
}

TEST(DistortAndStylizeTest, PixellateBlocksStartAtTheBottomLeft) {
  const Pixels picture = busyPicture(10, 10, 2);
  const Pixels out =
      filtered("CIPixellate", picture, {{"inputCenter", PointF{0, 0}}, {"inputScale", 4.0}});
  // Rows from the bottom: 9..6, 5..2, then the partial block of rows 1 and 0; columns 0..3,
  // 4..7, 8..9.
  const int rowStarts[] = {0, 2, 6, 10}, colStarts[] = {0, 4, 8, 10};
  for (int by = 0; by < 3; ++by) {
    for (int bx = 0; bx < 3; ++bx) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        int n = 0;
        for (int y = rowStarts[by]; y < rowStarts[by + 1]; ++y) {
          // n counts the pixels really in the block, so partial blocks are averaged over what the
          // picture holds: the top right one has 2 x 2 = 4 pixels, a full one 16.
          for (int x = colStarts[bx]; x < colStarts[bx + 1]; ++x, ++n) sum += picture.at(x, y, c);
        }
        for (int y = rowStarts[by]; y < rowStarts[by + 1]; ++y) {
          for (int x = colStarts[bx]; x < colStarts[bx + 1]; ++x) {
            // A tolerance of 0.5 allows for rounding the mean to a byte and nothing more.
            EXPECT_NEAR(out.at(x, y, c), sum / n, 0.5) << x << "," << y;
          }
        }
      }
    }
  }
}

// Alpha is part of the colour counted. The loop takes four bytes at a time, so the picture must be
// rgba8.
int distinctColours(const Pixels& p) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
    colours.insert(p.bytes[i] | p.bytes[i + 1] << 8 | p.bytes[i + 2] << 16 | p.bytes[i + 3] << 24);
  }
  return static_cast<int>(colours.size());
}

TEST(DistortAndStylizeTest, CellFiltersMakeFewFlatCellsAndRepeatExactly) {
  const Pixels picture = busyPicture(160, 120, 4);
  struct Case {
    const char* name;
    const char* key;
    double size;
    int most;  // colours at most: the cells that can meet the picture
  };
  const Case cases[] = {
      {"CIHexagonalPixellate", "inputScale", 14, 160},
      {"CICrystallize", "inputRadius", 16, 160},
      {"CIPointillize", "inputRadius", 8, 5000},
  };
  for (const Case& c : cases) {
    // Naming the list keeps its backing array alive through the loop body, where several calls
    // read it.
    const std::initializer_list<std::pair<std::string_view, FxValue>> inputs = {
        {"inputCenter", PointF{0, 0}}, {c.key, c.size}};
    const Pixels once = filtered(c.name, picture, inputs);
    EXPECT_EQ(filtered(c.name, picture, inputs), once) << c.name;
    {
      // The limit holds until the end of this block, so a single-threaded run is compared with the
      // unrestricted one.
      ConcurrencyLimit single(1);
      EXPECT_EQ(filtered(c.name, picture, inputs), once) << c.name;
    }
    EXPECT_LE(distinctColours(once), c.most) << c.name;
    // The lower bound rejects a result that is flat merely because the picture was washed out.
    EXPECT_GT(distinctColours(once), 20) << c.name;
  }
  // One hexagon larger than the picture holds the mean of all of it.
  const Pixels flat = makePixels(FxFormat::rgba8, 30, 20, [](int x, int, int c) {
    return c == 3 ? 255 : x < 15 ? 100 : 200;
  });
  // Columns 0 to 14 hold 100 and 15 to 29 hold 200, so the mean is 150.
  const Pixels one = filtered("CIHexagonalPixellate", flat,
                              {{"inputCenter", PointF{15, 10}}, {"inputScale", 500.0}});
  EXPECT_EQ(distinctColours(one), 1);
  EXPECT_EQ(one.at(0, 0, 0), 150);
}

TEST(DistortAndStylizeTest, PointillizeSetsDotsOnWhitePaper) {
  const Pixels grey =
      makePixels(FxFormat::rgba8, 120, 90, [](int, int, int c) { return c == 3 ? 255 : 90; });
  const Pixels dots =
      filtered("CIPointillize", grey, {{"inputCenter", PointF{0, 0}}, {"inputRadius", 6.0}});
  int paper = 0, dot = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      // Pixels that are neither pure paper nor the pure grey of a dot, such as blended edges,
      // count towards neither total.
      paper += dots.at(x, y, 0) == 255;
      dot += dots.at(x, y, 0) == 90;
    }
  }
  EXPECT_GT(paper, 120 * 90 / 10);
  EXPECT_GT(dot, 120 * 90 / 2);
}

TEST(DistortAndStylizeTest, EdgesGlowOnBlackAndInkFollowsDarkLines) {
  const Pixels flat =
      makePixels(FxFormat::rgba8, 30, 20, [](int, int, int c) { return c == 3 ? 255 : 140; });
  // With no differences between neighbours even a high intensity leaves black, and alpha stays
  // opaque.
  const Pixels black = filtered("CIEdges", flat, {{"inputIntensity", 4.0}});
  EXPECT_EQ(black.at(15, 10, 0), 0);
  EXPECT_EQ(black.at(15, 10, 3), 255);
  const Pixels step = makePixels(FxFormat::rgba8, 30, 20, [](int x, int, int c) {
    return c == 3 ? 255 : x < 15 ? 40 : 80;
  });
  const Pixels glow = filtered("CIEdges", step, {{"inputIntensity", 2.0}});
  EXPECT_EQ(glow.at(14, 10, 0), 80);  // 40 levels x 2 across the step
  EXPECT_EQ(glow.at(5, 10, 0), 0);

  EXPECT_EQ(filtered("CIEdgeWork", flat, {{"inputRadius", 2.0}}).at(15, 10, 0), 255);
  const Pixels line = makePixels(FxFormat::rgba8, 40, 20, [](int x, int, int c) {
    return c == 3 ? 255 : x == 20 ? 110 : 200;
  });
  const Pixels sketch = filtered("CIEdgeWork", line, {{"inputRadius", 2.0}});
  // The line at column 20 turns to black ink, while column 5, well away from it, stays white
  // paper. Red equal to blue means the ink has no tint.
  EXPECT_EQ(sketch.at(20, 10, 0), 0);
  EXPECT_EQ(sketch.at(5, 10, 0), 255);
  EXPECT_EQ(sketch.at(20, 10, 0), sketch.at(20, 10, 2));
}

TEST(DistortAndStylizeTest, ComicShadesDarkAreasWithDots) {
  const auto grey = [](int level) {
    return makePixels(FxFormat::rgba8, 60, 60,
                      [=](int, int, int c) { return c == 3 ? 255 : level; });
  };
  EXPECT_EQ(filtered("CIComicEffect", grey(255)), grey(255));
  const Pixels shaded = filtered("CIComicEffect", grey(150));
  // The input has one colour, so the others come from the shading pattern.
  EXPECT_GT(distinctColours(shaded), 2);
  EXPECT_EQ(shaded.at(30, 30, 3), 255);
  const Pixels busy = busyPicture(70, 50, 8);
  EXPECT_EQ(filtered("CIComicEffect", busy), filtered("CIComicEffect", busy));
}

TEST(DistortAndStylizeTest, BloomGlowsAroundBrightAreas) {
  const Pixels spot = whiteOnBlack([](int x, int y) { return std::hypot(x - 40.0, y - 40.0) < 4; });
  const Pixels glow = filtered("CIBloom", spot, {{"inputRadius", 6.0}, {"inputIntensity", 1.0}});
  // Column 48 is 8 pixels from the centre, outside the spot of radius 4 and black in the input, so
  // its light comes from the glow. The middle must stay at 255 and not wrap round when glow is
  // added.
  EXPECT_GT(glow.at(48, 40, 0), 10);
  EXPECT_EQ(glow.at(40, 40, 0), 255);
  EXPECT_EQ(glow.at(2, 2, 0), 0);
}

TEST(DistortAndStylizeTest, VignetteDarkensOrLightensTheCorners) {
  const Pixels grey =
      makePixels(FxFormat::rgba8, 61, 41, [](int, int, int c) { return c == 3 ? 255 : 128; });
  // The last argument leaves the picture unclamped, so the filter receives a finite extent with
  // the corners checked below.
  const Pixels dark =
      filtered("CIVignette", grey, {{"inputIntensity", 0.8}, {"inputRadius", 1.0}}, false);
  EXPECT_EQ(dark.at(30, 20, 0), 128);
  EXPECT_LT(dark.at(0, 0, 0), 60);
  EXPECT_LT(dark.at(60, 40, 1), 60);
  EXPECT_EQ(dark.at(0, 0, 3), 255);
  // A negative intensity turns the effect round: the corner must rise well above the input's 128.
  const Pixels light =
      filtered("CIVignette", grey, {{"inputIntensity", -0.5}, {"inputRadius", 1.0}}, false);
  EXPECT_GT(light.at(0, 40, 2), 160);
}

}  // namespace
}  // namespace lumatel
