// The adjustment group: every kind of adjustment pinned to known output values on fixed 8-bit
// pixels, then an invert adjustment layer in a small document, through the renderer.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/AdjustmentProgram.h"
#include "engine/core/AdjustmentSpec.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel::LumatelSelfTest {
namespace {

using Edit = std::function<void(AdjustmentSpec&)>;

// A program compiled fresh from the kind's defaults with the edit applied, run on one pixel.
RGBA8 adjusted(AdjustmentType type, const Edit& edit, const RGBA8& input) {
  // An empty edit keeps the kind's defaults. The test is needed because calling an empty
  // std::function throws.
  AdjustmentSpec spec(type);
  if (edit) edit(spec);
  const AdjustmentProgram program(spec);
  return program.apply8(input);
}

// The largest minus the smallest of red, green and blue.
int spread(const RGBA8& p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }

std::string red(const RGBA8& p) { return std::to_string(p[0]); }

// Each row compiles its own program, so rows can be added, dropped or reordered freely. Tolerances
// leave room for rounding to 8 bits; wider ones go with results that depend on a curve or a colour
// conversion.
void pixelRows(STest& t) {
  const RGBA8 invert = adjusted(AdjustmentType::invert, {}, {200, 100, 50, 255});
  t.check(near(invert, {55, 155, 205, 255}, 1),
          "Invert: (200,100,50) → (55,155,205) got " + pixelText(invert));

  // Entry 0 acts on red, green and blue together. With input black at 0.2 a value v becomes (v −
  // 0.2) / 0.8, so 153, which is 0.6, lands on 0.5 and comes out as 128.
  const RGBA8 black =
      adjusted(AdjustmentType::levels, [](AdjustmentSpec& s) { s.levels.at(0).inBlack = 0.2; },
               {51, 153, 255, 255});
  t.check(near(black, {0, 128, 255, 255}, 2),
          "Levels: input black 51 → 51 becomes 0, 153 becomes 128, 255 stays " + pixelText(black));

  // Entry 1 is red alone. 128 is 0.502, just above the white point of 0.5, so it clips to 255
  // while the other two channels stay.
  const RGBA8 white =
      adjusted(AdjustmentType::levels, [](AdjustmentSpec& s) { s.levels.at(1).inWhite = 0.5; },
               {128, 128, 128, 255});
  t.check(near(white, {255, 128, 128, 255}, 2),
          "Levels (red channel only): white point 128 → red 255, green/blue unchanged " +
              pixelText(white));

  // Gamma works as the exponent 1 / gamma: the square root of 0.502 is about 0.709, or 181 of 255.
  const RGBA8 gamma =
      adjusted(AdjustmentType::levels, [](AdjustmentSpec& s) { s.levels.at(0).gamma = 2; },
               {128, 128, 128, 255});
  t.check(gamma[0] >= 171 && gamma[0] <= 189,
          "Levels: midtones gamma 2 brightens 128 to ≈181 (" + red(gamma) + ")");

  // The default curve is the identity, so this row catches loss in the curve path itself.
  const RGBA8 straight = adjusted(AdjustmentType::curves, {}, {100, 150, 200, 255});
  t.check(near(straight, {100, 150, 200, 255}, 1),
          "Curves: straight line changes nothing " + pixelText(straight));

  // The middle point sends 0.5 to 0.75, which is 191 of 255. The ends stay fixed at 0 and 1.
  const RGBA8 lifted = adjusted(AdjustmentType::curves,
                                [](AdjustmentSpec& s) {
                                  s.curves.at(0) = {{0, 0}, {0.5, 0.75}, {1, 1}};
                                },
                                {128, 128, 128, 255});
  t.check(std::abs(lifted[0] - 191) <= 3,
          "Curves: point (50%, 75%) lifts 128 to ≈191 (" + red(lifted) + ")");

  // Entry 3 is the blue curve. Red and green must stay at exactly 128, with no tolerance, so any
  // leak between channels fails.
  const RGBA8 blue = adjusted(AdjustmentType::curves,
                              [](AdjustmentSpec& s) {
                                s.curves.at(3) = {{0, 0.2}, {1, 1}};
                              },
                              {128, 128, 128, 255});
  t.check(blue[0] == 128 && blue[1] == 128 && std::abs(blue[2] - 153) <= 2,
          "Curves (blue channel): only blue rises, 128 → 0.2 + 0.8 × 128 ≈ 153 " + pixelText(blue));

  const RGBA8 cyan = adjusted(AdjustmentType::hueSaturation, [](AdjustmentSpec& s) { s.hue = 180; },
                              {255, 0, 0, 255});
  t.check(near(cyan, {0, 255, 255, 255}, 2),
          "Hue/Saturation: hue +180° turns red into cyan " + pixelText(cyan));

  // Asks just for equal channels; which gray the colour turns into is not pinned.
  const RGBA8 grey = adjusted(AdjustmentType::hueSaturation,
                              [](AdjustmentSpec& s) { s.saturation = -100; }, {200, 80, 40, 255});
  t.check(grey[0] == grey[1] && grey[1] == grey[2],
          "Hue/Saturation: saturation −100 → gray " + pixelText(grey));

  // Gray has no hue to shift, so colour can only come from the colorize values. Hue 240 is blue,
  // which must lead red and green by more than 60.
  const RGBA8 colorized = adjusted(AdjustmentType::hueSaturation,
                                   [](AdjustmentSpec& s) {
                                     s.colorize = true;
                                     s.colorizeHue = 240;
                                     s.colorizeSaturation = 80;
                                   },
                                   {128, 128, 128, 255});
  t.check(colorized[2] > colorized[0] + 60 && colorized[2] > colorized[1] + 60,
          "Hue/Saturation colorize: gray becomes blue " + pixelText(colorized));

  // Positive lightness moves a value toward white by that share of the distance left: 100 + 155 ×
  // 0.5 = 177.5.
  const RGBA8 lighter = adjusted(AdjustmentType::hueSaturation,
                                 [](AdjustmentSpec& s) { s.lightness = 50; }, {100, 100, 100, 255});
  t.check(std::abs(lighter[0] - 178) <= 2,
          "Hue/Saturation: lightness +50 lifts 100 → ≈178 (" + red(lighter) + ")");

  // The first index picks the tonal range, 0 being the shadows, and the second the axis, 0 being
  // red. Luminosity is not preserved here, so the rise in red is not offset.
  const Edit shadowsRed = [](AdjustmentSpec& s) {
    s.balance.at(0).at(0) = 100;
    s.preserveLuminosity = false;
  };
  const RGBA8 dark = adjusted(AdjustmentType::colorBalance, shadowsRed, {40, 40, 40, 255});
  const RGBA8 light = adjusted(AdjustmentType::colorBalance, shadowsRed, {230, 230, 230, 255});
  // Red must rise by at least 61 on the dark pixel, from 40 to 101, and by at most 9 on the light
  // one, from 230 to 239.
  t.check(dark[0] >= 101 && light[0] <= 239, "Color Balance: shadows → red changes dark pixels (" +
                                                 red(dark) + ") much more than light ones (" +
                                                 red(light) + ")");

  // Range 1 is the midtones and axis 2 is blue.
  const RGBA8 midtones = adjusted(AdjustmentType::colorBalance,
                                  [](AdjustmentSpec& s) {
                                    s.balance.at(1).at(2) = 100;
                                    s.preserveLuminosity = true;
                                  },
                                  {120, 120, 120, 255});
  // The weights add up to 1, so the gray input has a luminance of exactly 120 and the result can
  // be held against that number.
  const double luminance = 0.3 * midtones[0] + 0.59 * midtones[1] + 0.11 * midtones[2];
  t.check(midtones[0] < midtones[2] && std::abs(luminance - 120) < 3,
          "Color Balance: midtones → blue with preserve luminosity keeps brightness (" +
              pixelText(midtones) + ")");

  // The gain is the spread after the change over the spread before: 130 − 100 = 30 for the dull
  // colour, 240 − 40 = 200 for the vivid one. The vivid limit can really fail, since a full spread
  // of 255 would give 1.275.
  const Edit vibrance = [](AdjustmentSpec& s) { s.vibrance = 100; };
  const double dullGain =
      spread(adjusted(AdjustmentType::vibrance, vibrance, {130, 115, 100, 255})) / 30.0;
  const double vividGain =
      spread(adjusted(AdjustmentType::vibrance, vibrance, {240, 40, 40, 255})) / 200.0;
  t.check(dullGain > 1.5 && vividGain < 1.2, "Vibrance: dull colors gain much more color (×" +
                                                 number("%.2f", dullGain) + ") than vivid ones (×" +
                                                 number("%.2f", vividGain) + ")");

  const RGBA8 mono = adjusted(AdjustmentType::blackWhite, {}, {200, 120, 60, 255});
  t.check(mono[0] == mono[1] && mono[1] == mono[2],
          "Black & White: result is gray " + pixelText(mono));

  // Pure red lies wholly in the range of entry 0, so that slider alone sets its gray: near 255 at
  // 100 and near 0 at 0.
  const RGBA8 redsFull = adjusted(AdjustmentType::blackWhite,
                                  [](AdjustmentSpec& s) { s.bw.at(0) = 100; }, {255, 0, 0, 255});
  const RGBA8 redsNone = adjusted(AdjustmentType::blackWhite,
                                  [](AdjustmentSpec& s) { s.bw.at(0) = 0; }, {255, 0, 0, 255});
  t.check(redsFull[0] >= 253 && redsNone[0] <= 2,
          "Black & White: the Reds slider decides how bright red becomes (100% → " + red(redsFull) +
              ", 0% → " + red(redsNone) + ")");

  // Relies on the default filter colour being a warm one; the edit sets the strength alone.
  const RGBA8 warm = adjusted(AdjustmentType::photoFilter,
                              [](AdjustmentSpec& s) { s.density = 0.6; }, {128, 128, 128, 255});
  t.check(warm[0] > warm[2] + 30, "Photo Filter (warming): red above blue " + pixelText(warm));

  // Each stop is a position from 0 to 1 with its colour. Black reads the map at 0 and white at 1,
  // so the two inputs hit the end stops themselves.
  const Edit blackToRed = [](AdjustmentSpec& s) {
    s.stops = {{0, RGBA(0, 0, 0, 1)}, {1, RGBA(1, 0, 0, 1)}};
  };
  const RGBA8 mappedWhite = adjusted(AdjustmentType::gradientMap, blackToRed, {255, 255, 255, 255});
  const RGBA8 mappedBlack = adjusted(AdjustmentType::gradientMap, blackToRed, {0, 0, 0, 255});
  t.check(near(mappedWhite, {255, 0, 0, 255}, 1) && near(mappedBlack, {0, 0, 0, 255}, 1),
          "Gradient Map black→red: white → red " + pixelText(mappedWhite) + ", black → black " +
              pixelText(mappedBlack));

  // Two levels leave just 0 and 255 as outputs: 100 is 0.39 and goes down, 200 is 0.78 and goes
  // up.
  const Edit twoLevels = [](AdjustmentSpec& s) { s.posterizeLevels = 2; };
  const RGBA8 low = adjusted(AdjustmentType::posterize, twoLevels, {100, 100, 100, 255});
  const RGBA8 high = adjusted(AdjustmentType::posterize, twoLevels, {200, 200, 200, 255});
  t.check(low[0] == 0 && high[0] == 255,
          "Posterize 2 levels: 100 → 0, 200 → 255 (" + red(low) + ", " + red(high) + ")");

  // The empty edit makes this a check of the default threshold as well, which has to lie between
  // the two inputs.
  const RGBA8 below = adjusted(AdjustmentType::threshold, {}, {100, 100, 100, 255});
  const RGBA8 above = adjusted(AdjustmentType::threshold, {}, {200, 200, 200, 255});
  t.check(below[0] == 0 && above[0] == 255 && above[1] == 255,
          "Threshold 128: 100 → black, 200 → white");

  // Brightness is added in 8-bit units.
  const RGBA8 brighter =
      adjusted(AdjustmentType::brightnessContrast, [](AdjustmentSpec& s) { s.brightness = 50; },
               {100, 100, 100, 255});
  t.check(std::abs(brighter[0] - 150) <= 2, "Brightness +50: 100 → 150 (" + red(brighter) + ")");

  // The doubling happens in linear light, not on the stored value. 128 is about 0.216 linear;
  // twice that, 0.432, encodes back to about 176, whereas doubling 128 directly would reach 255.
  const RGBA8 exposed = adjusted(AdjustmentType::exposure,
                                 [](AdjustmentSpec& s) { s.exposure = 1; }, {128, 128, 128, 255});
  t.check(std::abs(exposed[0] - 176) <= 3,
          "Exposure +1 stop doubles the light: 128 → ≈176 (" + red(exposed) + ")");

  // The pixel is premultiplied, so inverting subtracts each channel from alpha instead of from
  // 255: 128 − 100 = 28, 128 − 50 = 78, 128 − 0 = 128. Alpha itself stays.
  const RGBA8 half = adjusted(AdjustmentType::invert, {}, {100, 50, 0, 128});
  t.check(near(half, {28, 78, 128, 128}, 2),
          "Adjustments respect transparency (half-transparent pixel inverted inside its alpha) " +
              pixelText(half));
}

// An invert adjustment layer over a flat blue-grey picture.
void layerRows(STest& t) {
  // The rows below share this document and build on each other, so their order matters.
  auto doc =
      std::make_shared<LumatelDocument>(solid(64, 40, {80, 120, 200, 255}), 72, "Background");
  // Empty when the bottom layer has no pixels. The comparison further down therefore also asks for
  // a reference, or two empty results would pass as unchanged.
  const auto bottomPrint = [&] {
    const LumatelLayer& bottom = doc->layers().front();
    return bottom.pixels ? std::optional(bottom.pixels->fingerprint()) : std::nullopt;
  };
  const std::optional<std::uint64_t> reference = bottomPrint();
  const Uuid invert = doc->addAdjustment(AdjustmentType::invert);
  doc->commit("Invert");
  const auto edit = [&](const std::function<void(LumatelLayer&)>& change) {
    doc->update(invert, true, change);
  };
  const auto rendered = [&](int x, int y) { return LumatelRenderer::pixel(*doc, x, y); };

  // 255 minus each channel of the flat colour: 175, 135 and 55.
  t.check(near(rendered(5, 5), {175, 135, 55, 255}, 1),
          "Invert adjustment layer changes what you see");
  t.check(reference && bottomPrint() == reference,
          "…but never the pixels underneath (non-destructive)");

  edit([](LumatelLayer& layer) { layer.isVisible = false; });
  t.check(near(rendered(5, 5), {80, 120, 200, 255}, 1),
          "Hiding the adjustment layer shows the original");

  // A value and its inverse always average 127.5, so a half blend turns any colour into the same
  // middle gray. Visibility has to come back first, as the previous row hid the layer.
  edit([](LumatelLayer& layer) {
    layer.isVisible = true;
    layer.opacity = 0.5;
  });
  t.check(near(rendered(5, 5), {128, 128, 128, 255}, 2), "Adjustment opacity 50% blends halfway");

  // Back to full strength, so the mask row expects the plain inverse where the mask reveals.
  edit([](LumatelLayer& layer) { layer.opacity = 1; });
  // One byte per pixel, row by row, with 255 meaning selected; columns 0 to 31 are filled.
  SelectionMask leftHalf(64 * 40, 0);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 32; ++x) leftHalf[static_cast<std::size_t>(y * 64 + x)] = 255;
  }
  // The selection must be in place before the mask is added, because the mask is made from it.
  doc->setSelection(SelectionTools::selection(leftHalf, 64, 40, SelectionOp::replace, nullptr));
  doc->addMask(invert, NewMask::revealSelection);
  t.check(near(rendered(10, 10), {175, 135, 55, 255}, 1) &&
              near(rendered(50, 10), {80, 120, 200, 255}, 1),
          "Adjustment with a mask: only the revealed half is changed");
}

}  // namespace

void adjustments(STest& t) {
  pixelRows(t);
  layerRows(t);
}

}  // namespace lumatel::LumatelSelfTest
