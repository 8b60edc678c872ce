/*
 * Pins the blend arithmetic to values worked out by hand, first on straight float colours, then on
 * premultiplied float pixels, then on RGBA bytes. Rows with tolerance 0 compare exactly, so
 * reordering float operations can fail them even when the mathematics is unchanged. Tables hold
 * the worked values, while loops over allCases check properties that must hold in each mode, such
 * as opacity 0 changing nothing. The last test feeds out-of-range colours through the modes and
 * demands finite results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/BlendFormulas.h"
#include "engine/core/BlendLanes.h"
#include "engine/core/FloatToByte.h"

namespace lumatel {
namespace {

std::string text(const StraightColor& c) {
  std::ostringstream out;
  // Nine significant digits tell any two different floats apart, so a failed exact comparison
  // never prints two identical colours.
  out.precision(9);
  out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  return out.str();
}

std::string text(const RGBA8& p) {
  std::ostringstream out;
  // The int conversions matter because a stream prints an 8-bit unsigned value as a character, not
  // as a number.
  out << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
  return out.str();
}

TEST(BlendFormulasTest, MixFunctionWorkedValues) {
  struct Case {
    BlendMode mode;
    StraightColor backdrop, source, expected;
    float tolerance;  // 0: bit-exact
  };
  // Two rows traced: linearBurn takes 0.75 + 0.5 - 1 = 0.25 in red, while 0.25 + 0.5 - 1 is below
  // 0 and becomes 0 in green. For color, the red source has luminance 0.3, so 0.2 is added to
  // reach the backdrop's 0.5, giving (1.2, 0.2, 0.2); pulling the maximum back to 1 around 0.5
  // leaves 0.5 - 0.3 * 0.5 / 0.7 = 0.2857143 in the others.
  const Case cases[] = {
      {BlendMode::multiply, {0.5f, 0.25f, 1}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.125f, 0.5f}, 0},
      // The guards run in order: a backdrop of 0 stays 0 under dodge even where the source is 1.
      {BlendMode::colorDodge, {0, 0.5f, 1}, {1, 1, 0.5f}, {0, 1, 1}, 0},
      {BlendMode::colorBurn, {1, 0.5f, 0}, {0, 0, 0.5f}, {1, 0, 0}, 0},
      // 0.25 still takes the polynomial (D = 0.5), 0.81 the square root (D = 0.9).
      {BlendMode::softLight,
       {0.25f, 0.16f, 0.81f},
       {0.75f, 0.75f, 0.75f},
       {0.375f, 0.279168f, 0.855f},
       1e-6f},
      // The upper correction of ClipColor, then the lower one.
      {BlendMode::color, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {1, 0.2857143f, 0.2857143f}, 1e-6f},
      {BlendMode::luminosity, {1, 0, 0}, {0, 0, 1}, {0.3666667f, 0, 0}, 1e-6f},
      {BlendMode::normal, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.7f, 0.8f, 0.9f}, 0},
      {BlendMode::add, {0.75f, 0.25f, 0}, {0.5f, 0.5f, 0}, {1, 0.75f, 0}, 0},
      {BlendMode::subtract, {0.75f, 0.25f, 0}, {0.5f, 0.5f, 0}, {0.25f, 0, 0}, 0},
      {BlendMode::linearBurn, {0.75f, 0.25f, 1}, {0.5f, 0.5f, 1}, {0.25f, 0, 1}, 0},
      {BlendMode::difference, {0.25f, 0.75f, 0}, {0.75f, 0.25f, 0}, {0.5f, 0.5f, 0}, 0},
  };
  for (const Case& c : cases) {
    const StraightColor got = Compositor::blend(c.mode, c.backdrop, c.source);
    const std::string name = std::string(rawValue(c.mode)) + " gave " + text(got);
    // Exact rows go through operator== on the whole colour; only rows whose results do not come
    // out exactly in float are compared per channel.
    if (c.tolerance == 0) {
      EXPECT_EQ(got, c.expected) << name;
    } else {
      EXPECT_NEAR(got.r, c.expected.r, c.tolerance) << name;
      EXPECT_NEAR(got.g, c.expected.g, c.tolerance) << name;
      EXPECT_NEAR(got.b, c.expected.b, c.tolerance) << name;
    }
  }
  // White must have luminance exactly 1, so the three channel weights have to add up to 1 in float
  // without a rounding residue.
  EXPECT_EQ(blendlanes::lum(blendlanes::Color<float>{1, 1, 1}), 1.0f);
}

TEST(BlendFormulasTest, SetSatBreaksTiesByChannelOrder) {
  struct Case {
    StraightColor color;
    float s;
    StraightColor expected;
  };
  // The smallest channel goes to 0, the largest to s, and the middle one to (mid - min) * s / (max
  // - min). In the first row that quotient rounds to 0.43999997 although red equals blue, so the
  // tie order shows in the result. The grey row has max equal to min and must give 0 everywhere
  // instead of dividing by 0.
  const Case cases[] = {
      // Blue is the later of the two largest, so it takes 0.44 exactly; red is computed.
      {{0.67f, 0.37f, 0.67f}, 0.44f, {0.43999997f, 0, 0.44f}},
      {{0.2f, 0.2f, 0.5f}, 0.6f, {0, 0, 0.6f}},
      {{0.3f, 0.3f, 0.3f}, 0.5f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const StraightColor got = Compositor::setSat(c.color, c.s);
    EXPECT_EQ(got, c.expected) << text(c.color) << " gave " << text(got);
  }
}

TEST(BlendFormulasTest, PixelCompositingEdges) {
  for (BlendMode mode : allCases<BlendMode>()) {
    for (bool atop : {false, true}) {
      // The accumulator is premultiplied. The source carries colour 0.5 under alpha 0, which a
      // plain sum would add, turning red 0.2 into 0.7; it must be ignored, both over and atop.
      float acc[4] = {0.2f, 0.3f, 0.1f, 0.6f};
      Compositor::blendPixel(acc, 0.5f, 0.5f, 0.5f, 0, mode, atop);
      EXPECT_EQ(acc[0], 0.2f) << rawValue(mode) << " with source alpha 0";
      EXPECT_EQ(acc[3], 0.6f) << rawValue(mode) << " with source alpha 0";
    }
    if (mode == BlendMode::normal) continue;
    // With an empty backdrop there is nothing to mix with, so the source must arrive bit for bit,
    // without a rounding trip through unpremultiplying and back.
    float over[4] = {0, 0, 0, 0};
    Compositor::blendPixel(over, 0.1f, 0.2f, 0.3f, 0.4f, mode, false);
    EXPECT_EQ(over[0], 0.1f) << rawValue(mode) << ": over nothing the source stands";
    EXPECT_EQ(over[3], 0.4f) << rawValue(mode);
    float atop[4] = {0, 0, 0, 0};
    Compositor::blendPixel(atop, 0.1f, 0.2f, 0.3f, 0.4f, mode, true);
    EXPECT_EQ(atop[0], 0.0f) << rawValue(mode) << ": atop nothing nothing shows";
    EXPECT_EQ(atop[3], 0.0f) << rawValue(mode);
  }
  // Atop keeps the backdrop's alpha and drops the source outside it.
  float acc[4] = {0.25f, 0.25f, 0.25f, 0.5f};
  // Red becomes 1 * 0.5 + 0.25 * (1 - 1) = 0.5: the source is weighted by the backdrop's alpha,
  // and the opaque source leaves nothing of the old colour.
  Compositor::blendPixel(acc, 1, 0, 0, 1, BlendMode::normal, true);
  EXPECT_EQ(acc[0], 0.5f);
  EXPECT_EQ(acc[1], 0.0f);
  EXPECT_EQ(acc[3], 0.5f);
}

TEST(BlendFormulasTest, ByteFormWorkedValuesOfEveryMode) {
  struct Case {
    BlendMode mode;
    RGBA8 expected;
  };
  // Both inputs are opaque, so each result is 0.8 of the mixed colour plus 0.2 of the backdrop.
  // Multiply in red: 200 * 60 / 255 = 47.06, then 0.8 * 47.06 + 0.2 * 200 = 77.65, stored as 78.
  // Subtract in green clamps 100 - 160 to 0 and keeps only 0.2 * 100 = 20.
  const Case cases[] = {
      {BlendMode::normal, {88, 148, 186, 255}},      {BlendMode::multiply, {78, 70, 45, 255}},
      {BlendMode::screen, {210, 178, 191, 255}},     {BlendMode::overlay, {177, 120, 79, 255}},
      {BlendMode::darken, {88, 100, 50, 255}},       {BlendMode::lighten, {200, 148, 186, 255}},
      {BlendMode::colorDodge, {244, 224, 214, 255}}, {BlendMode::colorBurn, {57, 26, 24, 255}},
      {BlendMode::hardLight, {115, 132, 169, 255}},  {BlendMode::softLight, {182, 112, 87, 255}},
      {BlendMode::difference, {152, 68, 146, 255}},  {BlendMode::exclusion, {173, 128, 157, 255}},
      {BlendMode::add, {244, 224, 214, 255}},        {BlendMode::subtract, {152, 20, 10, 255}},
      {BlendMode::linearBurn, {44, 24, 22, 255}},    {BlendMode::hue, {82, 137, 172, 255}},
      {BlendMode::saturation, {204, 99, 46, 255}},   {BlendMode::color, {78, 138, 176, 255}},
      {BlendMode::luminosity, {210, 110, 60, 255}},
  };
  // Adding a mode without adding a row fails here, before the loop runs. Only the counts are
  // compared, so a duplicated row would still pass.
  ASSERT_EQ(std::size(cases), allCases<BlendMode>().size());
  for (const Case& c : cases) {
    const RGBA8 got =
        Compositor::blendBytes({200, 100, 50, 255}, {60, 160, 220, 255}, c.mode, 0.8f);
    EXPECT_EQ(got, c.expected) << rawValue(c.mode) << " gave " << text(got);
  }
}

TEST(BlendFormulasTest, ByteFormEdges) {
  struct Case {
    const char* name;
    RGBA8 backdrop, source;
    BlendMode mode;
    float opacity;
    RGBA8 expected;
  };
  // The subtract row sits on rounding halves: red is (84 + 187) / 2 = 135.5, green (27 + 226) / 2
  // = 126.5 and blue 23 / 2 = 11.5. Red and blue go up, but green is expected as 126, because the
  // float result falls just short of the half. The row therefore pins the order of the float
  // operations as well as the formula.
  const Case cases[] = {
      {"opacity 0 keeps the backdrop",
       {17, 99, 3, 200},
       {255, 255, 255, 255},
       BlendMode::screen,
       0,
       {17, 99, 3, 200}},
      {"subtract at half opacity",
       {187, 226, 23, 255},
       {103, 199, 187, 255},
       BlendMode::subtract,
       0.5f,
       {136, 126, 12, 255}},
      // A malformed source keeps its colour above its alpha: the byte form does not cap.
      {"malformed normal", {0, 0, 0, 0}, {255, 0, 0, 100}, BlendMode::normal, 1, {255, 0, 0, 100}},
      {"malformed multiply",
       {0, 0, 0, 0},
       {255, 0, 0, 100},
       BlendMode::multiply,
       1,
       {255, 0, 0, 100}},
      {"transparent source", {10, 20, 30, 40}, {0, 0, 0, 0}, BlendMode::hue, 1, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    const RGBA8 got = Compositor::blendBytes(c.backdrop, c.source, c.mode, c.opacity);
    EXPECT_EQ(got, c.expected) << c.name << " gave " << text(got);
  }
  // Opacity 0 must return the backdrop byte for byte at each alpha from 0 to 255. Dividing b by 2
  // and 3 keeps the colours at or below alpha, so these are well-formed premultiplied pixels, with
  // b = 0 as the fully transparent one.
  for (int b = 0; b < 256; ++b) {
    for (BlendMode mode : allCases<BlendMode>()) {
      const RGBA8 backdrop{static_cast<std::uint8_t>(b / 2), static_cast<std::uint8_t>(b / 3),
                           static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b)};
      ASSERT_EQ(Compositor::blendBytes(backdrop, {9, 8, 7, 200}, mode, 0), backdrop)
          << rawValue(mode) << " byte " << b;
    }
  }
}

TEST(BlendFormulasTest, ByteConversion) {
  struct Case {
    float x;
    std::uint8_t expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The scaled value is rounded to nearest, not cut off: 0.5 * 255 = 127.5 gives 128 and 0.998 *
  // 255 = 254.49 gives 254. Values beyond the range saturate, and not-a-number becomes 0.
  const Case cases[] = {{0, 0},     {1, 255},  {0.5f, 128},        {-0.5f, 0}, {7.0f, 255},
                        {inf, 255}, {-inf, 0}, {std::nanf(""), 0}, {-0.0f, 0}, {0.998f, 254}};
  for (const Case& c : cases) EXPECT_EQ(floatToByte(c.x), c.expected) << c.x;
  // Every byte survives both ways the pipelines read bytes.
  for (int b = 0; b < 256; ++b) {
    // Dividing by 255 and multiplying by a rounded 1/255 can differ in the last bit, so both forms
    // are checked for coming back to the same byte.
    EXPECT_EQ(floatToByte(static_cast<float>(b) / 255.0f), b);
    EXPECT_EQ(floatToByte(static_cast<float>(b) * (1.0f / 255.0f)), b);
  }
}

// Colours outside 0...1 (from premultiplied input whose colour exceeds its alpha, or from
// opacities above 1) can make a ClipColor divisor 0; the mix must still be a finite number.
TEST(BlendFormulasTest, ClipColorNeverDividesItsWayToNaN) {
  // setLum((0.5, 0.5, 0.5), 2) is (2, 2, 2): its maximum equals its luminance.
  const StraightColor grey{2, 2, 2};
  EXPECT_EQ(Compositor::blend(BlendMode::luminosity, {0.5f, 0.5f, 0.5f}, grey), grey);
  // The lower correction on a grey below 0.
  const StraightColor below{-0.5f, -0.5f, -0.5f};
  // The source's luminance 0.25 is moved to the backdrop's -0.5 by adding -0.75, so all three
  // channels equal the luminance and the lower divisor, luminance minus minimum, is 0.
  EXPECT_EQ(Compositor::blend(BlendMode::color, below, {0.25f, 0.25f, 0.25f}), below);

  // Well-formed input reaches it too: a grey source of 1/134 over black in color mode lands a
  // hair below 0 on all three channels, with its luminance equal to its minimum.
  const float k = 1.0f / 255.0f;
  // Kept as a quotient of two scaled bytes, the shape unpremultiplying gives, since the case
  // depends on how this value rounds; the byte check below uses the same colour 1 and alpha 134.
  const float v = (1 * k) / (134 * k);
  const StraightColor mixed = Compositor::blend(BlendMode::color, {0, 0, 0}, {v, v, v});
  EXPECT_TRUE(std::isfinite(mixed.r)) << text(mixed);
  EXPECT_EQ(Compositor::blendBytes({0, 0, 0, 255}, {1, 1, 1, 134}, BlendMode::color, 1),
            (RGBA8{0, 0, 0, 255}));

  // The list covers negatives, 0, a tiny positive value, 1 and the next float above it, and 2.55,
  // which is colour 255 unpremultiplied by alpha 100.
  const float values[] = {-1.5f, -0.25f, 0, 1e-30f, 0.3f, 0.5f, 1, 1.0000001f, 2, 2.55f, 40};
  for (BlendMode mode : allCases<BlendMode>()) {
    for (float r : values) {
      for (float g : values) {
        for (float b : values) {
          for (float s : values) {
            // The source shares g with the backdrop and uses s twice, which keeps the sweep at
            // 11^4 = 14641 pairs per mode instead of 11^6.
            const StraightColor got = Compositor::blend(mode, {r, g, b}, {s, g, s});
            ASSERT_TRUE(std::isfinite(got.r) && std::isfinite(got.g) && std::isfinite(got.b))
                << rawValue(mode) << " of " << text(StraightColor{r, g, b}) << " and "
                << text(StraightColor{s, g, s});
          }
        }
      }
    }
  }
  // A source whose colour is far above its alpha, over a grey, in the byte form.
  for (BlendMode mode : allCases<BlendMode>()) {
    const RGBA8 got = Compositor::blendBytes({128, 128, 128, 255}, {255, 255, 255, 100}, mode, 1);
    // Only alpha is checked: an opaque backdrop must stay opaque however far the source colour
    // exceeds its alpha.
    EXPECT_EQ(got[3], 255) << rawValue(mode);
  }
}

}  // namespace
}  // namespace lumatel
