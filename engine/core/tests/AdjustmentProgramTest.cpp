/*
 * Checks a compiled adjustment program in two stages. Worked inputs first pin down the
 * single-pixel calls apply8() and apply(); the whole-buffer passes are then compared with apply8()
 * byte by byte or by fingerprint, so an error in apply8() would mislead those later tests too.
 * makeSpec() starts from the default settings and changes a few, while busySpec() moves the
 * settings of many kinds off their defaults at once. The pictures are drawn from constant seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AdjustmentLoops.h"
#include "engine/core/AdjustmentProgram.h"
#include "engine/core/SeededRandom.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Change = std::function<void(AdjustmentSpec&)>;

// An empty change means the kind's default settings; it is tested first because calling an empty
// std::function throws std::bad_function_call.
AdjustmentSpec makeSpec(AdjustmentType type, const Change& change = {}) {
  AdjustmentSpec spec(type);
  if (change) change(spec);
  return spec;
}

// std::to_string widens each byte to int, so a failure message shows numbers, where streaming a
// std::uint8_t would print a character.
std::string bytes(const RGBA8& p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
         ", " + std::to_string(p[3]) + ")";
}

// With alpha 255 the premultiplied and straight bytes are the same, so an expected value can be
// worked out from v / 255 directly.
RGBA8 grey(std::uint8_t v) { return {v, v, v, 255}; }

// One pixel through one setting. Input and expected bytes are premultiplied, so a case with alpha
// below 255 has its colour bytes measured against that alpha.
struct ByteCase {
  std::string name;
  AdjustmentType type;
  Change change;
  RGBA8 input;
  RGBA8 expected;
};

// Takes a pointer range so that arrays of different lengths share one loop. EXPECT_EQ rather than
// ASSERT_EQ lets the remaining cases run after a failure, and the name says which one failed.
void expectBytes(const ByteCase* begin, const ByteCase* end) {
  for (const ByteCase* c = begin; c != end; ++c) {
    const AdjustmentProgram program(makeSpec(c->type, c->change));
    const RGBA8 out = program.apply8(c->input);
    EXPECT_EQ(out, c->expected) << c->name << ": " << bytes(c->input) << " gave " << bytes(out)
                                << ", expected " << bytes(c->expected);
  }
}

// Inverting within alpha 128 takes each colour byte from 128: 100, 50 and 0 become 28, 78 and 128.
// Levels with inBlack 0.2 map byte 102, which is 0.4, to (0.4 - 0.2) / 0.8 = 0.25, or 64. Gamma 2
// takes the square root: 128 / 255 = 0.502 becomes 0.7085, or 181.
TEST(AdjustmentProgramTest, WorkedValuesOfTheTableKinds) {
  using T = AdjustmentType;
  // Posterize with 3 levels rounds 2 x v / 255 to a whole step: 63 gives 0.494 and falls to 0, 64
  // gives 0.502 and rises to the middle step, 128. Exposure works on linear light: at -1 white is
  // halved to 0.5, which the sRGB curve encodes as 0.7354, or 188. An offset of 0.1 on black is
  // encoded as 0.349, or 89.
  const ByteCase cases[] = {
      {"invert", T::invert, {}, {200, 100, 50, 255}, {55, 155, 205, 255}},
      {"invert inside its alpha", T::invert, {}, {100, 50, 0, 128}, {28, 78, 128, 128}},
      {"invert transparent", T::invert, {}, {10, 20, 30, 0}, {10, 20, 30, 0}},

      {"levels inBlack 0.2, 51", T::levels, [](auto& s) { s.levels[0].inBlack = 0.2; }, grey(51),
       grey(0)},
      {"levels inBlack 0.2, 102", T::levels, [](auto& s) { s.levels[0].inBlack = 0.2; }, grey(102),
       grey(64)},
      {"levels inBlack 0.2, 204", T::levels, [](auto& s) { s.levels[0].inBlack = 0.2; }, grey(204),
       grey(191)},
      {"levels inBlack 0.2, 255", T::levels, [](auto& s) { s.levels[0].inBlack = 0.2; }, grey(255),
       grey(255)},
      {"levels output 0.2...0.8, 0", T::levels,
       [](auto& s) { s.levels[0].outBlack = 0.2, s.levels[0].outWhite = 0.8; }, grey(0), grey(51)},
      {"levels output 0.2...0.8, 255", T::levels,
       [](auto& s) { s.levels[0].outBlack = 0.2, s.levels[0].outWhite = 0.8; }, grey(255),
       grey(204)},
      {"levels gamma 2", T::levels, [](auto& s) { s.levels[0].gamma = 2; }, grey(128), grey(181)},
      {"levels red inWhite 128/255",
       T::levels,
       [](auto& s) { s.levels[1].inWhite = 128 / 255.0; },
       grey(128),
       {255, 128, 128, 255}},
      {"levels red output reversed",
       T::levels,
       [](auto& s) { s.levels[1].outBlack = 1, s.levels[1].outWhite = 0; },
       grey(0),
       {255, 0, 0, 255}},

      {"curves master s-curve", T::curves,
       [](auto& s) {
         // The middle point lifts 0.5 to 0.75, which is 191.25 as a byte; 128 lies just above 0.5
         // and so comes out as 192.
         s.curves[0] = {{0, 0}, {0.5, 0.75}, {1, 1}};
       },
       grey(128), grey(192)},
      {"curves blue lifted",
       T::curves,
       [](auto& s) {
         // Entry 3 is the blue curve, here a straight line: 0.2 + 0.8 x 128 / 255 = 0.6016, or
         // 153. Red and green keep 128.
         s.curves[3] = {{0, 0.2}, {1, 1}};
       },
       grey(128),
       {128, 128, 153, 255}},
      {"curves default", T::curves, {}, {201, 77, 3, 255}, {201, 77, 3, 255}},

      {"posterize 2, 100", T::posterize, [](auto& s) { s.posterizeLevels = 2; }, grey(100),
       grey(0)},
      {"posterize 2, 200", T::posterize, [](auto& s) { s.posterizeLevels = 2; }, grey(200),
       grey(255)},
      {"posterize 1 acts as 2", T::posterize, [](auto& s) { s.posterizeLevels = 1; }, grey(200),
       grey(255)},
      {"posterize 0 acts as 2", T::posterize, [](auto& s) { s.posterizeLevels = 0; }, grey(100),
       grey(0)},
      {"posterize 3, 63", T::posterize, [](auto& s) { s.posterizeLevels = 3; }, grey(63), grey(0)},
      {"posterize 3, 64", T::posterize, [](auto& s) { s.posterizeLevels = 3; }, grey(64),
       grey(128)},
      {"posterize 3, 192", T::posterize, [](auto& s) { s.posterizeLevels = 3; }, grey(192),
       grey(255)},

      {"brightness 50", T::brightnessContrast, [](auto& s) { s.brightness = 50; }, grey(100),
       grey(150)},
      {"contrast -100",
       T::brightnessContrast,
       [](auto& s) { s.contrast = -100; },
       {10, 200, 255, 255},
       grey(128)},
      {"contrast 100",
       T::brightnessContrast,
       [](auto& s) { s.contrast = 100; },
       {64, 128, 192, 255},
       {0, 129, 255, 255}},

      {"exposure 1", T::exposure, [](auto& s) { s.exposure = 1; }, grey(128), grey(176)},
      {"exposure -1", T::exposure, [](auto& s) { s.exposure = -1; }, grey(128), grey(92)},
      {"exposure -1 on white", T::exposure, [](auto& s) { s.exposure = -1; }, grey(255), grey(188)},
      {"gammaCorrection 2", T::exposure, [](auto& s) { s.gammaCorrection = 2; }, grey(128),
       grey(181)},
      {"offset 0.1", T::exposure, [](auto& s) { s.offset = 0.1; }, grey(0), grey(89)},
  };
  expectBytes(std::begin(cases), std::end(cases));
}

// Saturation -100 leaves the HSL lightness, (200 + 50) / 2 = 125, while vibranceSaturation -100
// leaves a weighted brightness: with weights near 0.3, 0.59 and 0.11, (200, 120, 40) gives 135 and
// not its mean of 120. Lightness 50 goes half the way to white, 101 + 154 / 2 = 178, and -50
// halves each byte.
TEST(AdjustmentProgramTest, WorkedValuesOfTheFormulaKinds) {
  using T = AdjustmentType;
  // Midtones blue at 100 adds 64 to blue; keeping the luminosity then lowers all three channels by
  // 7, so 128, 128, 192 becomes 121, 121, 185. Vibrance 50 widens the dull colour's spread from 30
  // to 50 but the vivid one's only from 230 to 241. The default black and white weights are read
  // off pure colours: red 102 is 40 %, yellow 153 is 60 % and blue 51 is 20 %.
  const ByteCase cases[] = {
      {"hue 180",
       T::hueSaturation,
       [](auto& s) { s.hue = 180; },
       {255, 0, 0, 255},
       {0, 255, 255, 255}},
      {"hue 120",
       T::hueSaturation,
       [](auto& s) { s.hue = 120; },
       {255, 0, 0, 255},
       {0, 255, 0, 255}},
      {"saturation -100",
       T::hueSaturation,
       [](auto& s) { s.saturation = -100; },
       {200, 100, 50, 255},
       grey(125)},
      {"lightness 50", T::hueSaturation, [](auto& s) { s.lightness = 50; }, grey(101), grey(178)},
      {"lightness -50",
       T::hueSaturation,
       [](auto& s) { s.lightness = -50; },
       {200, 100, 50, 255},
       {100, 50, 25, 255}},
      {"colorize defaults",
       T::hueSaturation,
       [](auto& s) { s.colorize = true; },
       grey(128),
       {160, 128, 96, 255}},
      {"colorize without saturation",
       T::hueSaturation,
       [](auto& s) { s.colorize = true, s.colorizeSaturation = 0; },
       {200, 100, 50, 255},
       grey(125)},

      {"balance shadows red, dark",
       T::colorBalance,
       [](auto& s) { s.balance[0][0] = 100; },
       grey(40),
       {103, 13, 13, 255}},
      {"balance shadows red, light",
       T::colorBalance,
       [](auto& s) { s.balance[0][0] = 100; },
       grey(220),
       {222, 219, 219, 255}},
      {"balance midtones blue",
       T::colorBalance,
       [](auto& s) { s.balance[1][2] = 100; },
       grey(128),
       {121, 121, 185, 255}},
      {"balance midtones blue, luminosity free",
       T::colorBalance,
       [](auto& s) { s.balance[1][2] = 100, s.preserveLuminosity = false; },
       grey(128),
       {128, 128, 192, 255}},

      {"vibrance 50 dull",
       T::vibrance,
       [](auto& s) { s.vibrance = 50; },
       {140, 120, 110, 255},
       {150, 117, 100, 255}},
      {"vibrance 50 vivid",
       T::vibrance,
       [](auto& s) { s.vibrance = 50; },
       {250, 30, 20, 255},
       {255, 25, 14, 255}},
      {"vibranceSaturation -100",
       T::vibrance,
       [](auto& s) { s.vibranceSaturation = -100; },
       {200, 120, 40, 255},
       grey(135)},

      {"black & white red", T::blackWhite, {}, {255, 0, 0, 255}, grey(102)},
      {"black & white green", T::blackWhite, {}, {0, 255, 0, 255}, grey(102)},
      {"black & white blue", T::blackWhite, {}, {0, 0, 255, 255}, grey(51)},
      {"black & white yellow", T::blackWhite, {}, {255, 255, 0, 255}, grey(153)},
      {"black & white reds 100",
       T::blackWhite,
       [](auto& s) { s.bw[0] = 100; },
       {255, 0, 0, 255},
       grey(255)},
      {"black & white reds 0",
       T::blackWhite,
       [](auto& s) { s.bw[0] = 0; },
       {255, 0, 0, 255},
       grey(0)},
      {"black & white tinted",
       T::blackWhite,
       [](auto& s) { s.bwTint = true; },
       grey(128),
       {153, 132, 103, 255}},

      {"photo filter defaults", T::photoFilter, {}, grey(128), {148, 125, 92, 255}},
      {"photo filter luminosity free",
       T::photoFilter,
       [](auto& s) { s.preserveLuminosity = false; },
       grey(128),
       {124, 104, 77, 255}},
      {"photo filter density 0",
       T::photoFilter,
       [](auto& s) { s.density = 0; },
       {200, 100, 50, 255},
       {200, 100, 50, 255}},
      {"photo filter on black", T::photoFilter, {}, grey(0), grey(0)},
      {"photo filter density 1",
       T::photoFilter,
       [](auto& s) { s.density = 1, s.preserveLuminosity = false; },
       {200, 100, 50, 255},
       {176, 27, 0, 255}},

      {"gradient black to red, white",
       T::gradientMap,
       [](auto& s) {
         // Stop colours are given in 0 to 1. White maps to position 1 and takes the last stop, so
         // the result is red although the input has no hue.
         s.stops = {{0, RGBA(0, 0, 0, 1)}, {1, RGBA(1, 0, 0, 1)}};
       },
       grey(255),
       {255, 0, 0, 255}},
      {"gradient black to red, black", T::gradientMap,
       [](auto& s) {
         // The same two stops read at the other end: black maps to position 0.
         s.stops = {{0, RGBA(0, 0, 0, 1)}, {1, RGBA(1, 0, 0, 1)}};
       },
       grey(0), grey(0)},
      {"gradient reversed, white", T::gradientMap, [](auto& s) { s.reverse = true; }, grey(255),
       grey(0)},
      {"gradient reversed, black", T::gradientMap, [](auto& s) { s.reverse = true; }, grey(0),
       grey(255)},
      {"gradient stops out of order",
       T::gradientMap,
       [](auto& s) {
         // In order of position the stops are red, green, blue. Grey 128 is 0.502, just past green
         // at 0.5, and so is 0.4 % of the way to blue: 254 green and 1 blue. Reading the stops in
         // the order given would not yield this.
         s.stops = {{1, RGBA(0, 0, 1, 1)}, {0, RGBA(1, 0, 0, 1)}, {0.5, RGBA(0, 1, 0, 1)}};
       },
       grey(128),
       {0, 254, 1, 255}},

      {"threshold 127", T::threshold, {}, grey(127), grey(0)},
      {"threshold 128", T::threshold, {}, grey(128), grey(255)},
  };
  // The last two cases above show that the threshold itself counts as white: at the default
  // setting 127 gives 0 and 128 gives 255.
  expectBytes(std::begin(cases), std::end(cases));
}

// Kinds whose output channel depends on the same input channel alone compile to three tables, and
// the others must leave theirs empty. Only the gradient map has a gradient, of 256 entries.
TEST(AdjustmentProgramTest, FieldsByKind) {
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    const AdjustmentProgram program{AdjustmentSpec(type)};
    // The loop runs over whatever allCases() returns, so a new kind that works by tables has to be
    // added to this list or the test fails.
    const bool tables = type == AdjustmentType::levels || type == AdjustmentType::curves ||
                        type == AdjustmentType::posterize ||
                        type == AdjustmentType::brightnessContrast ||
                        type == AdjustmentType::exposure || type == AdjustmentType::invert;
    EXPECT_EQ(program.perChannel(), tables) << rawValue(type);
    // n() is 1024 for kinds without tables as well, so it does not tell whether tables exist;
    // perChannel() does.
    EXPECT_EQ(program.n(), 1024);
    EXPECT_EQ(program.spec(), AdjustmentSpec(type));
    const std::size_t size = tables ? 1024 : 0;
    EXPECT_EQ(program.lutR().size(), size) << rawValue(type);
    EXPECT_EQ(program.lutG().size(), size) << rawValue(type);
    EXPECT_EQ(program.lutB().size(), size) << rawValue(type);
    EXPECT_EQ(program.gradient().size(), type == AdjustmentType::gradientMap ? 256u : 0u);
    for (const auto* lut : {&program.lutR(), &program.lutG(), &program.lutB()}) {
      // Written as two comparisons that must both hold, so a NaN entry fails as well. The
      // assertion ends the test at the first bad entry instead of reporting up to 1,024 of them.
      for (float v : *lut) ASSERT_TRUE(v >= 0 && v <= 1) << rawValue(type) << " " << v;
    }
  }
  const AdjustmentProgram invert{AdjustmentSpec(AdjustmentType::invert)};
  EXPECT_EQ(invert.lutR()[0], 1);
  EXPECT_EQ(invert.lutR()[1023], 0);
  // Entry i stands for the input i / 1023, so entry 100 holds 1 - 100 / 1023, about 0.902. The
  // expectation is computed in double and narrowed once, and the comparison is exact.
  EXPECT_EQ(invert.lutR()[100], static_cast<float>(1 - 100 / 1023.0));
  const AdjustmentProgram gradient{AdjustmentSpec(AdjustmentType::gradientMap)};
  EXPECT_EQ(gradient.gradient()[0], (RGBf{0, 0, 0}));
  EXPECT_EQ(gradient.gradient()[255], (RGBf{1, 1, 1}));
  // The default gradient runs from black to white, so entry 51 of 0 to 255 is 51 / 255 = 0.2.
  EXPECT_EQ(gradient.gradient()[51].g, static_cast<float>(51 / 255.0));
}

// Straight float colour: tables clamp their reads, formulas follow their own ranges.
TEST(AdjustmentProgramTest, FloatColour) {
  // Input and expected colour are straight floats with no alpha, so values outside 0 to 1 can be
  // given, which apply8() cannot express for an opaque pixel.
  struct Case {
    std::string name;
    AdjustmentSpec spec;
    RGBf input;
    RGBf expected;
  };
  // An input of 0.5 falls at 0.5 x 1023 = 511.5, between entries 511 and 512, so the first case
  // repeats the interpolation a + (b - a) x 0.5 in float. With lightness 50 an input of 1.2 moves
  // half the way to 1 and gives 1.2 - 0.1 = 1.1: it goes down towards white and is not cut off at
  // 1.
  const Case cases[] = {
      {"table read above 1 and below 0",
       makeSpec(AdjustmentType::invert),
       {1.5f, -0.25f, 0.5f},
       {0, 1,
        static_cast<float>(1 - 511 / 1023.0) +
            (static_cast<float>(1 - 512 / 1023.0) - static_cast<float>(1 - 511 / 1023.0)) * 0.5f}},
      {"table read of NaN is the first entry",
       makeSpec(AdjustmentType::invert),
       {std::nanf(""), 1, 0},
       {1, 0, 1}},
      {"lightness 100 is white",
       makeSpec(AdjustmentType::hueSaturation, [](auto& s) { s.lightness = 100; }),
       {0.2f, 0.7f, 0.1f},
       {1, 1, 1}},
      {"single-point master curve is unclamped",
       makeSpec(AdjustmentType::curves,
                [](auto& s) {
                  // A curve of one point is constant, so all three inputs give its height of 1.7.
                  // Nothing caps that at 1 in float colour.
                  s.curves[0] = {{0.3, 1.7}};
                }),
       {0.1f, 0.5f, 0.9f},
       {1.7f, 1.7f, 1.7f}},
      {"saturation above 100 is not clamped",
       makeSpec(AdjustmentType::hueSaturation, [](auto& s) { s.lightness = 50; }),
       {1.2f, 1.2f, 1.2f},
       {1.1f, 1.1f, 1.1f}},
      {"gradient of an input above 1", makeSpec(AdjustmentType::gradientMap), {3, 3, 3}, {1, 1, 1}},
      // Its weights are infinite or 0: a zero percentage adds nothing, not 0 x infinity.
      {"colour balance of an infinite channel",
       makeSpec(AdjustmentType::colorBalance,
                [](auto& s) {
                  // Only the red percentage of the midtones is set. Green and blue must stay at
                  // 0.5, which a single NaN term would spoil, and the infinite red comes back as
                  // 1.
                  s.balance = {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}};
                  s.preserveLuminosity = false;
                }),
       {std::numeric_limits<float>::infinity(), 0.5f, 0.5f},
       {1, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    const AdjustmentProgram program(c.spec);
    // apply() writes its results into its arguments, so the constant case is copied into locals
    // first.
    float r = c.input.r, g = c.input.g, b = c.input.b;
    program.apply(r, g, b);
    // EXPECT_FLOAT_EQ allows 4 units in the last place, enough for float rounding but not for a
    // different formula.
    EXPECT_FLOAT_EQ(r, c.expected.r) << c.name;
    EXPECT_FLOAT_EQ(g, c.expected.g) << c.name;
    EXPECT_FLOAT_EQ(b, c.expected.b) << c.name;
  }
}

// Hue is counted in turns: 0 is red, 1/3 green and 2/3 blue. A hue of 1.5 wraps to 0.5, which is
// cyan, and a saturation of 0 or below gives the grey of the lightness.
TEST(AdjustmentProgramTest, HslToRgb) {
  struct Case {
    float h, s, l;
    RGBf expected;
  };
  const Case cases[] = {
      {0, 1, 0.5f, {1, 0, 0}},
      {1.0f / 3, 1, 0.5f, {0, 1, 0}},
      {2.0f / 3, 1, 0.5f, {0, 0, 1}},
      {0.5f, 0, 0.3f, {0.3f, 0.3f, 0.3f}},
      {0.5f, -1, 0.3f, {0.3f, 0.3f, 0.3f}},
      {1.5f, 1, 0.5f, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    // Thirds have no exact float value, so the channels are compared within a millionth instead of
    // exactly.
    const RGBf out = AdjustmentProgram::hslToRgb(c.h, c.s, c.l);
    EXPECT_NEAR(out.r, c.expected.r, 1e-6f) << c.h << " " << c.s << " " << c.l;
    EXPECT_NEAR(out.g, c.expected.g, 1e-6f) << c.h << " " << c.s << " " << c.l;
    EXPECT_NEAR(out.b, c.expected.b, 1e-6f) << c.h << " " << c.s << " " << c.l;
  }
  // An offset of -0.75 wraps to 0.25, where the channel is at the upper of the two limits, 1; 0.9
  // lies in the last third of the turn, where it is at the lower limit, 0.
  EXPECT_EQ(AdjustmentProgram::hueToChannel(0, 1, -0.75f), 1);
  EXPECT_EQ(AdjustmentProgram::hueToChannel(0, 1, 0.9f), 0);
}

// Stored specs may carry arrays shorter than the formulas read, numbers that are not finite
// and limits beyond their ranges; every one compiles to a defined, bounded result.
TEST(AdjustmentProgramTest, DegenerateStoredSpecs) {
  using T = AdjustmentType;
  // NaN compares false with every number, so a clamp or a sort written without it in mind can let
  // it through; several cases below fix which value it must lead to.
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // Gamma 0 read as 0.01 raises the input to the power 100: (254 / 255)^100 is 0.675, or 172. An
  // infinite exposure must keep black at 0, although 0 x infinity is NaN. Without black and white
  // weights (200, 100, 50) keeps only its smallest channel, 50. A NaN hue gives all three channels
  // the lowest one, 50.
  const ByteCase cases[] = {
      {"no balance rows change nothing",
       T::colorBalance,
       [](auto& s) { s.balance.clear(); },
       {90, 140, 200, 255},
       {90, 140, 200, 255}},
      {"a short balance row counts the rest as 0",
       T::colorBalance,
       [](auto& s) { s.balance = {{100}}; },
       grey(40),
       {103, 13, 13, 255}},
      {"extra balance values are ignored",
       T::colorBalance,
       [](auto& s) {
         // The fourth value of the first row and the whole fourth row lie beyond the 3 x 3 values
         // that are read, so the bytes equal those of the plain shadows red case.
         s.balance = {{100, 0, 0, 77}, {0, 0, 0}, {0, 0, 0}, {9, 9, 9}};
       },
       grey(40),
       {103, 13, 13, 255}},
      {"no black & white weights give black",
       T::blackWhite,
       [](auto& s) { s.bw.clear(); },
       {200, 100, 50, 255},
       grey(50)},
      {"three weights: the blues count as 0",
       T::blackWhite,
       [](auto& s) {
         // Only the first three weights are present, so the weight for blue counts as 0 and pure
         // blue turns black instead of 51.
         s.bw = {40, 60, 40};
       },
       {0, 0, 255, 255},
       grey(0)},
      {"no levels act as the identity",
       T::levels,
       [](auto& s) { s.levels.clear(); },
       {12, 130, 250, 255},
       {12, 130, 250, 255}},
      {"master levels only", T::levels,
       [](auto& s) {
         // One entry stands for the master channel, and the absent red, green and blue entries
         // change nothing: 102 gives 64 exactly as with a full list.
         s.levels = {LevelsChannel{0.2, 1, 1, 0, 1}};
       },
       grey(102), grey(64)},
      {"empty input range is a step", T::levels,
       [](auto& s) { s.levels[0].inBlack = 0.5, s.levels[0].inWhite = 0.5; }, grey(130), grey(255)},
      {"gamma 0 counts as 0.01", T::levels, [](auto& s) { s.levels[0].gamma = 0; }, grey(254),
       grey(172)},
      {"no curves act as the identity",
       T::curves,
       [](auto& s) { s.curves.clear(); },
       {12, 130, 250, 255},
       {12, 130, 250, 255}},
      {"a NaN channel curve picks the master's first entry",
       T::curves,
       [&](auto& s) {
         // Entry 1 is the red curve, whose result is looked up in the master curve. NaN must pick
         // the master's first entry, which is 0 here, so red drops from 200 to 0.
         s.curves[1] = {{0.5, nan}};
       },
       {200, 0, 0, 255},
       {0, 0, 0, 255}},
      {"an infinite channel curve picks the master's last entry",
       T::curves,
       [&](auto& s) {
         // An infinite result is beyond the master's range and must pick its last entry, so red
         // rises from 0 to 255.
         s.curves[1] = {{0.5, inf}};
       },
       {0, 0, 0, 255},
       {255, 0, 0, 255}},
      {"no stops are black to white", T::gradientMap, [](auto& s) { s.stops.clear(); }, grey(200),
       grey(200)},
      {"stops at one position",
       T::gradientMap,
       [](auto& s) {
         // Two stops at 0.5 leave no distance to divide by. White lies past both and takes the one
         // listed last, blue.
         s.stops = {{0.5, RGBA(1, 0, 0, 1)}, {0.5, RGBA(0, 0, 1, 1)}};
       },
       grey(255),
       {0, 0, 255, 255}},
      {"a stop at NaN",
       T::gradientMap,
       [&](auto& s) {
         // A NaN position has no place in an ordering by less-than, which a standard sort
         // requires. Black must still find the green stop at 0.
         s.stops = {{nan, RGBA(1, 0, 0, 1)}, {0, RGBA(0, 1, 0, 1)}};
       },
       grey(0),
       {0, 255, 0, 255}},
      {"posterize far above 255", T::posterize,
       [](auto& s) { s.posterizeLevels = std::numeric_limits<std::int64_t>::max(); }, grey(77),
       grey(77)},
      {"density above 1 counts as 1",
       T::photoFilter,
       [](auto& s) { s.density = 40, s.preserveLuminosity = false; },
       {200, 100, 50, 255},
       {176, 27, 0, 255}},
      {"NaN density counts as 0",
       T::photoFilter,
       [&](auto& s) { s.density = nan; },
       {200, 100, 50, 255},
       {200, 100, 50, 255}},
      {"infinite exposure", T::exposure, [&](auto& s) { s.exposure = inf; }, grey(0), grey(0)},
      {"infinite exposure on grey", T::exposure, [&](auto& s) { s.exposure = inf; }, grey(10),
       grey(255)},
      {"NaN hue", T::hueSaturation, [&](auto& s) { s.hue = nan; }, {200, 100, 50, 255}, grey(50)},
      {"NaN threshold is black", T::threshold, [&](auto& s) { s.thresholdLevel = nan; }, grey(255),
       grey(0)},
  };
  expectBytes(std::begin(cases), std::end(cases));
}

// A colour byte above its alpha (only damaged data holds one) reads above 1 and is clamped
// on the way back.
TEST(AdjustmentProgramTest, BytesAboveAlpha) {
  const AdjustmentProgram invert{AdjustmentSpec(AdjustmentType::invert)};
  // Red 255 over alpha 10 is 25.5, which the table read clamps to its last entry, giving 0. Green
  // 0 inverts to the full alpha, 10, and blue equal to the alpha counts as 1 and gives 0.
  EXPECT_EQ(invert.apply8({255, 0, 10, 10}), (RGBA8{0, 10, 0, 10}));
  const AdjustmentProgram saturate{
      makeSpec(AdjustmentType::hueSaturation, [](auto& s) { s.saturation = 100; })};
  const RGBA8 out = saturate.apply8({250, 40, 5, 60});
  // A premultiplied colour byte may not exceed its alpha, so 60 is the upper limit even though red
  // came in as 250.
  for (int k = 0; k < 3; ++k) EXPECT_LE(out[k], 60) << k;
  EXPECT_EQ(out[3], 60);
}

// Sets the fields of many kinds whatever `type` is, so one function serves every kind. The values
// are uneven on purpose of coverage: the channels differ from one another, so a mix-up of channels
// shows in the bytes.
AdjustmentSpec busySpec(AdjustmentType type) {
  AdjustmentSpec spec(type);
  // Entry 0 is the master, which acts on all three channels; entry 2 below changes green on top of
  // it.
  spec.levels[0] = {0.05, 0.9, 1.3, 0.02, 0.97};
  spec.levels[2].gamma = 0.7;
  spec.curves[0] = {{0, 0.05}, {0.4, 0.5}, {1, 0.95}};
  spec.curves[3] = {{0, 0}, {0.5, 0.3}, {1, 1}};
  spec.hue = 35;
  spec.saturation = 40;
  spec.lightness = -10;
  spec.balance = {{20, -10, 5}, {-15, 30, 10}, {5, 5, -40}};
  spec.vibrance = 60;
  spec.vibranceSaturation = 15;
  spec.bwTint = true;
  spec.density = 0.6;
  spec.stops = {{0, RGBA(0.1, 0, 0.3, 1)}, {0.6, RGBA(1, 0.4, 0, 1)}, {1, RGBA(1, 1, 0.8, 1)}};
  spec.posterizeLevels = 5;
  spec.thresholdLevel = 100;
  spec.brightness = 20;
  spec.contrast = 30;
  spec.exposure = 0.7;
  return spec;
}

// A small buffer of random premultiplied pixels, a quarter of them opaque, some transparent
// and a few damaged (colour above alpha), with rows of greys and of channels tied two by two
// where the formulas choose between cases; its width leaves a tail after every block of lanes.
RGBABuffer randomPicture(int width, int height) {
  RGBABuffer buffer(width, height);
  // A constant seed gives the same picture on each run, so a failing pixel can be looked up again.
  SeededRandom random(7);
  for (std::size_t i = 0; i < buffer.byteCount(); i += 4) {
    const std::uint64_t bits = random.next();
    // Alpha comes from the top byte and colour from the low three, so that the two vary separately
    // apart from the special cases below.
    std::uint8_t a = static_cast<std::uint8_t>(bits >> 56);
    // Two low bits of 0 occur in one pixel of four. The next test needs low bits 0001, one pixel
    // in sixteen, so the two can never both apply.
    if ((bits & 3) == 0) a = 255;
    if ((bits & 15) == 1) a = 0;
    // Five bits of 0 pick one pixel in 32, whose colour bytes are then stored without being scaled
    // by alpha.
    const bool damaged = ((bits >> 40) & 31) == 0;
    std::uint8_t* p = buffer.data() + i;
    for (int k = 0; k < 3; ++k) {
      const std::uint64_t byte = (bits >> (8 * k)) & 0xFF;
      // The integer division rounds down, so byte x a / 255 is at most a: byte 200 at alpha 100
      // gives 78.
      p[k] = static_cast<std::uint8_t>(damaged ? byte : byte * a / 255);
    }
    p[3] = a;
  }
  // Overwrites rows 0 and 1, and is skipped for pictures of two rows or fewer. The width must be
  // at least 2, because v divides by width - 1 to run from 0 to 255 across the row.
  for (int x = 0; x < width && height > 2; ++x) {
    const auto v = static_cast<std::uint8_t>(x * 255 / (width - 1));
    const auto w = static_cast<std::uint8_t>(255 - v);
    std::uint8_t* grey = buffer.row(0) + 4 * x;
    std::uint8_t* tied = buffer.row(1) + 4 * x;
    grey[0] = grey[1] = grey[2] = v;
    grey[3] = 255;
    const int pair = x % 3;
    // One channel in turn takes w while the other two tie at v. As v rises and w falls, the odd
    // channel is the highest on the left and the lowest on the right, so ties occur both at the
    // bottom and at the top.
    for (int k = 0; k < 3; ++k) tied[k] = (k == pair) ? w : v;
    tied[3] = 255;
  }
  return buffer;
}

// Rows of 16-pixel runs, each transparent, opaque or of varying alpha (0 and 255 among them),
// the first three rows one kind throughout: the loops take pixels a strip of blocks at a
// time, and its width of two strips and a remainder for the widest lanes gives strips of
// every mixture, strips of one kind, and blocks and a tail after the last strip.
RGBABuffer runsPicture() {
  constexpr int kRun = 16;
  // 2 x 8 x 16 + 13 = 269 pixels: sixteen whole runs and a tail of 13.
  RGBABuffer buffer(2 * 8 * kRun + 13, 12);
  SeededRandom random(11);
  for (int y = 0; y < buffer.height(); ++y) {
    for (int x = 0; x < buffer.width(); ++x) {
      const int run = x / kRun;
      // The factor 5 leaves 2 modulo 3, so the kind changes at each run: row 3 begins with kinds
      // 0, 2, 1, that is transparent, varying, opaque. Adding y shifts the pattern from row to
      // row.
      const int kind = y < 3 ? y : (run * 5 + y) % 3;
      const std::uint64_t bits = random.next();
      std::uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(bits >> 56);
      // One varying pixel in eight is forced to 0 or 255, chosen by the next bit, so the extremes
      // also turn up in the middle of a mixed run.
      if (kind == 2 && (bits & 7) == 0) a = (bits & 8) ? 255 : 0;
      std::uint8_t* p = buffer.row(y) + 4 * x;
      for (int k = 0; k < 3; ++k) {
        p[k] = static_cast<std::uint8_t>(((bits >> (8 * k)) & 0xFF) * a / 255);
      }
      p[3] = a;
    }
  }
  return buffer;
}

// Settings that take every case of the formulas, the stored oddities (values that are not
// numbers) among them.
std::vector<std::pair<std::string, AdjustmentSpec>> programSettings() {
  // Each entry pairs a name for failure messages with a spec; the list starts with the busy
  // setting of each kind and then adds variants.
  std::vector<std::pair<std::string, AdjustmentSpec>> settings;
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    settings.emplace_back(rawValue(type), busySpec(type));
  }
  // Builds a variant on top of busySpec(), so a change names only what differs and the other
  // settings stay off their defaults.
  const auto add = [&](const std::string& name, AdjustmentType type, const Change& change) {
    AdjustmentSpec spec = busySpec(type);
    change(spec);
    settings.emplace_back(name, spec);
  };
  using T = AdjustmentType;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  add("colorize", T::hueSaturation, [](auto& s) { s.colorize = true; });
  add("colorize, lighter", T::hueSaturation, [](auto& s) {
    s.colorize = true;
    s.lightness = 35;
  });
  add("colorize without saturation", T::hueSaturation, [](auto& s) {
    s.colorize = true;
    s.colorizeSaturation = 0;
  });
  add("hue wrapping, less saturation, lighter", T::hueSaturation, [](auto& s) {
    // -200 degrees lies outside one turn and has to wrap to 160, the same hue.
    s.hue = -200;
    s.saturation = -60;
    s.lightness = 40;
  });
  add("hue not a number", T::hueSaturation, [&](auto& s) { s.hue = nan; });
  // Negative zero equals 0 in comparisons but keeps its sign in products, so a loop that tests or
  // wraps the hue differently from apply8() could part from it here.
  add("hue -0", T::hueSaturation, [](auto& s) { s.hue = -0.0; });
  add("colour balance, luminosity free", T::colorBalance,
      [](auto& s) { s.preserveLuminosity = false; });
  add("colour balance not a number", T::colorBalance, [&](auto& s) { s.balance[1][0] = nan; });
  add("colour balance with zero percentages", T::colorBalance, [](auto& s) {
    // Zeros and a negative zero are scattered over all three rows, so a zero percentage is met
    // beside non-zero ones in the first two rows.
    s.balance = {{0, -10, 0}, {-15, 0, 0}, {-0.0, 0, 0}};
  });
  // One tonal row each, as the buffer loops sum them on their own; a -0 elsewhere is a 0.
  add("colour balance, shadows only", T::colorBalance, [](auto& s) {
    s.balance = {{20, 0, -10}, {0, -0.0, 0}, {0, 0, 0}};
  });
  add("colour balance, midtones only", T::colorBalance, [](auto& s) {
    s.balance = {{-0.0, 0, 0}, {10, 0, -15}, {0, 0, 0}};
    // Without the luminosity step the sum of the midtone row reaches the output directly.
    s.preserveLuminosity = false;
  });
  add("colour balance, highlights only", T::colorBalance, [](auto& s) {
    s.balance = {{0, 0, 0}, {0, 0, 0}, {5, 5, -40}};
  });
  add("vibrance lowered", T::vibrance, [](auto& s) {
    // Both settings are negative here, the opposite sign to busySpec(), so the colour moves
    // towards grey.
    s.vibrance = -50;
    s.vibranceSaturation = -100;
  });
  add("vibrance not a number", T::vibrance, [&](auto& s) { s.vibrance = nan; });
  add("black & white untinted", T::blackWhite, [](auto& s) { s.bwTint = false; });
  add("black & white, grey tint", T::blackWhite, [](auto& s) { s.bwTintSaturation = 0; });
  add("photo filter, luminosity free", T::photoFilter, [](auto& s) {
    s.preserveLuminosity = false;
    s.density = 1;
  });
  add("threshold 0", T::threshold, [](auto& s) { s.thresholdLevel = 0; });
  add("threshold not a number", T::threshold, [&](auto& s) { s.thresholdLevel = nan; });
  add("gradient map reversed", T::gradientMap, [](auto& s) { s.reverse = true; });
  return settings;
}

// The buffer loops give exactly apply8's bytes for every pixel and setting: each instruction
// set's loops row by row, and the program's own pass on one thread and on all, in place or
// into another buffer.
TEST(AdjustmentProgramTest, WholeBufferMatchesSinglePixels) {
  std::vector<RGBABuffer> pictures;
  // A width of 97 is odd, so after blocks of any even number of pixels at least one pixel is left
  // for the tail code.
  pictures.push_back(randomPicture(97, 61));
  pictures.push_back(runsPicture());
  for (const RGBABuffer& picture : pictures) {
    for (const auto& [name, spec] : programSettings()) {
      const AdjustmentProgram program(spec);
      // The reference is made by running apply8() on each pixel of a copy; everything below is
      // measured against it.
      RGBABuffer expected = picture.copy();
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          std::uint8_t* p = expected.row(y) + 4 * x;
          const RGBA8 out = program.apply8({p[0], p[1], p[2], p[3]});
          std::copy(out.begin(), out.end(), p);
        }
      }
      for (const adjust::PixelLoops* loops : adjust::availablePixelLoops()) {
        RGBABuffer rows(picture.width(), picture.height());
        // withKernel() passes the kernel that fits the spec. Its type differs between kinds, so
        // the lambda is generic and of(kernel) picks the matching row loop.
        program.withKernel([&](const auto& kernel) {
          for (int y = 0; y < picture.height(); ++y) {
            loops->of(kernel)(kernel, picture.row(y), rows.row(y), picture.width());
          }
        });
        for (int y = 0; y < picture.height(); ++y) {
          for (int x = 0; x < picture.width() * 4; ++x) {
            // Compared byte by byte so that the message can name the pixel and channel; x - x % 4
            // is the first byte of the pixel, and x = 10 gives pixel 2, channel 2, starting at
            // byte 8.
            ASSERT_EQ(rows.row(y)[x], expected.row(y)[x])
                << name << ", " << loops->name() << ": pixel " << x / 4 << ", " << y << " channel "
                << x % 4 << " of "
                << bytes({picture.row(y)[x - x % 4], picture.row(y)[x - x % 4 + 1],
                          picture.row(y)[x - x % 4 + 2], picture.row(y)[x - x % 4 + 3]});
          }
        }
      }
      RGBABuffer single(picture.width(), picture.height());
      {
        // The limit is held by this object, so the block around it ends the limit before the
        // in-place pass below.
        ConcurrencyLimit limit(1);
        program.apply(picture, single);
      }
      // The in-place pass reads and writes the same rows, so it would show a loop that reads a
      // pixel again after storing it.
      RGBABuffer inPlace = picture.copy();
      program.apply(inPlace);
      // Comparing fingerprints covers the whole buffer in one number, enough here because the
      // loops above have already been compared byte by byte.
      EXPECT_EQ(single.fingerprint(), expected.fingerprint()) << name;
      EXPECT_EQ(inPlace.fingerprint(), expected.fingerprint()) << name;
    }
  }
}

// The table kinds' whole-buffer pass reads one entry per channel for every colour byte under
// every alpha byte: each of those pairs, damaged ones (colour above alpha) included, gives
// apply8's bytes.
TEST(AdjustmentProgramTest, TableKindsMatchSinglePixelsUnderEveryAlpha) {
  // The row is the alpha and the column the colour byte, so 256 x 256 pixels hold all 65,536
  // pairs.
  RGBABuffer pairs(256, 256);
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      std::uint8_t* p = pairs.row(a) + 4 * v;
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(255 - v);
      // The cast keeps the product modulo 256, so 40 x 7 = 280 becomes 24. As 7 is odd, v x 7
      // still takes each byte value once per row, just as v and 255 - v do, so all three channels
      // meet every pair while holding different values.
      p[2] = static_cast<std::uint8_t>(v * 7);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    const AdjustmentProgram program(busySpec(type));
    // Formula kinds mix the channels and have no tables, so pairs of one channel and alpha would
    // not cover them.
    if (!program.perChannel()) continue;
    RGBABuffer out(256, 256);
    program.apply(pairs, out);
    for (int a = 0; a < 256; ++a) {
      for (int v = 0; v < 256; ++v) {
        const std::uint8_t* p = pairs.row(a) + 4 * v;
        const RGBA8 expected = program.apply8({p[0], p[1], p[2], p[3]});
        const std::uint8_t* got = out.row(a) + 4 * v;
        // Checks alpha along with the colours, since all four bytes are compared.
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got))
            << rawValue(type) << ": " << bytes({p[0], p[1], p[2], p[3]});
      }
    }
  }
}

// The buffer loops take a byte's 0...1 value as a sum of two exact products instead of a
// division; for every byte it is the quotient itself.
TEST(AdjustmentProgramTest, ByteUnitsEqualTheQuotient) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto x = static_cast<float>(byte);
    // A byte needs 8 bits and a float constant at most 24, so the double product is exact.
    // Equality therefore shows that the float product on the left was not rounded.
    EXPECT_EQ(static_cast<double>(x * adjust::kByteUnitHigh), byte * double{adjust::kByteUnitHigh})
        << byte;
    // The high part alone misses the quotient by a little, which the low part adds back; the
    // comparison with x / 255 is exact, because the buffer loops must give the same bytes as
    // apply8().
    EXPECT_EQ(x * adjust::kByteUnitHigh + x * adjust::kByteUnitLow, x / 255.0f) << byte;
  }
}

TEST(AdjustmentProgramTest, BufferSizesMustMatch) {
  const AdjustmentProgram program{AdjustmentSpec(AdjustmentType::invert)};
  // Both sizes hold 12 pixels, so a check of the byte count alone would let this pair pass; width
  // and height have to be compared.
  const RGBABuffer source(4, 3);
  RGBABuffer destination(3, 4);
  EXPECT_THROW(program.apply(source, destination), PixelSizeError);
}

// One program read from many threads at once gives the same bytes as one thread.
TEST(AdjustmentProgramTest, SharedAcrossThreads) {
  // The program is constant and shared by all workers, so running it must not change any state
  // inside it, such as a scratch table filled on first use.
  const AdjustmentProgram program(busySpec(AdjustmentType::curves));
  const RGBABuffer picture = randomPicture(64, 64);
  RGBABuffer expected = picture.copy();
  program.apply(expected);
  std::vector<std::uint64_t> prints(16);
  concurrentPerform(prints.size(), [&](std::size_t i) {
    // Each worker changes its own copy and stores into its own element of prints, so the program
    // and the source picture are the only things shared, and both are only read.
    RGBABuffer mine = picture.copy();
    program.apply(mine);
    prints[i] = mine.fingerprint();
  });
  // Compared after the parallel part has finished, on the test's own thread.
  for (std::uint64_t print : prints) EXPECT_EQ(print, expected.fingerprint());
}

}  // namespace
}  // namespace lumatel
