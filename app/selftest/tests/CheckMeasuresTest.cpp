#include <gtest/gtest.h>

#include <cstdint>

#include "app/selftest/CheckMeasures.h"
#include "app/selftest/SelfTestFixtures.h"

namespace lumatel {
namespace {

using LumatelSelfTest::fillErrors;
using LumatelSelfTest::luma;
using LumatelSelfTest::noisyStripes;

// The grain worked out by hand from xorshift64 (13, 7, 17) started at 99 x 0x9E3779B97F4A7C15
// with the low bit set: three draws per pixel in row order, each draw mod 41 less 20, added to
// the period-16 stripes (red 200 / blue 90 in the first band, red 60 / blue 170 from x + y = 8;
// green 40 in the first two rows).
TEST(CheckMeasuresTest, NoisyStripesFollowTheSeedInRowOrder) {
  const RGBABuffer picture = noisyStripes();
  ASSERT_EQ(picture.width(), 256);
  ASSERT_EQ(picture.height(), 256);
  struct Case {
    int x, y;
    RGBA8 expected;
  };
  const Case cases[] = {
      {0, 0, {216, 46, 78, 255}},    // draws 1 to 3
      {1, 0, {186, 42, 93, 255}},    // draws 4 to 6
      {8, 0, {47, 52, 162, 255}},    // the first pixel of the second band
      {0, 1, {181, 59, 93, 255}},    // after all 768 draws of the first row
      {255, 1, {180, 28, 84, 255}},  // the last pixel of the second row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture.pixel(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST(CheckMeasuresTest, LumaIsTheFloorOfTheIntegerWeights) {
  struct Case {
    RGBA8 pixel;
    int expected;
  };
  const Case cases[] = {
      {{255, 255, 255, 255}, 255}, {{160, 110, 70, 255}, 120},  // 120.6: truncated, not rounded
      {{0, 0, 9, 255}, 0},                                      // 0.99
      {{200, 0, 0, 0}, 60},                                     // alpha does not count
      {{0, 100, 0, 255}, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(luma(c.pixel), c.expected)
        << int(c.pixel[0]) << ", " << int(c.pixel[1]) << ", " << int(c.pixel[2]);
  }
}

// A 4 x 4 picture whose 2 x 2 hole at (1, 1) holds (40, 20, 30); outside it eleven pixels of
// (10, 20, 30) and one of (15, 20, 30), so the plain fill's red is 125 / 12 = 10.41666...
TEST(CheckMeasuresTest, FillErrorsAgainstTheOriginalAndItsUnroundedMean) {
  RGBABuffer original = LumatelSelfTest::solid(4, 4, {10, 20, 30, 255});
  original.row(3)[3 * 4] = 15;
  for (int y = 1; y <= 2; ++y) {
    for (int x = 1; x <= 2; ++x) original.row(y)[x * 4] = 40;
  }
  RGBABuffer filled = original.copy();
  for (int y = 1; y <= 2; ++y) {
    for (int x = 1; x <= 2; ++x) {
      std::uint8_t* p = filled.row(y) + x * 4;
      p[0] = 38;   // 2 off
      p[2] = 33;   // 3 off
      p[3] = 200;  // alpha is not measured
    }
  }
  filled.row(0)[0] = 255;  // outside the hole: not measured

  const LumatelSelfTest::FillErrors errors = fillErrors(original, filled, {1, 1, 2, 2});
  // 4 pixels x (2 + 0 + 3) over 12 values.
  EXPECT_NEAR(errors.smart, 20.0 / 12, 1e-12);
  // 4 pixels x |10.41666... - 40| over 12 values; a rounded mean would give 10.
  EXPECT_NEAR(errors.plain, 4 * (40 - 125.0 / 12) / 12, 1e-12);
}

}  // namespace
}  // namespace lumatel
