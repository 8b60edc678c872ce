// The retouch group: each retouch brush run once on a tiled raster made from a synthetic
// picture, checked for the change its kind must make at the brush and for nothing changed
// beyond it, then red-eye removal on one of two red pupils.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/selftest/CheckMeasures.h"
#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/TileSet.h"
#include "engine/tools/RedEye.h"
#include "engine/tools/RetouchStroke.h"

namespace lumatel::LumatelSelfTest {
namespace {

// Size of the skin, stripe and tone pictures. The strokes are centred on (80, 60) or (100, 60), so
// even the widest brush, 40 across, stays clear of the edges.
constexpr int kWidth = 200;
constexpr int kHeight = 120;

// (150 + x / 4, 120 + y / 2, 100): a soft two-way ramp of skin colour.
RGBABuffer skinGradient() {
  RGBABuffer picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < kWidth; ++x) {
      // Over the picture red runs from 150 to 199 and green from 120 to 179, so neither cast can
      // overflow a byte. Red depends on x alone, which the healing checks rely on.
      row[x * 4 + 0] = static_cast<std::uint8_t>(150 + x / 4);
      row[x * 4 + 1] = static_cast<std::uint8_t>(120 + y / 2);
      row[x * 4 + 2] = 100;
      row[x * 4 + 3] = 255;
    }
  }
  return picture;
}

// The skin with a dark 10 x 10 blemish at x 95...104, y 55...64.
RGBABuffer blemished(const RGBABuffer& skin) {
  // Works on a copy because the caller still needs the unspotted skin as the clean reference for
  // both healing checks.
  RGBABuffer picture = skin.copy();
  for (int y = 55; y <= 64; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 95; x <= 104; ++x) {
      row[x * 4 + 0] = 30;
      row[x * 4 + 1] = 20;
      row[x * 4 + 2] = 20;
    }
  }
  return picture;
}

// 120 x 80 of neutral skin with red pupils of radius 8 at (40, 40) and (100, 40).
RGBABuffer eyes() {
  RGBABuffer picture = solid(120, 80, {150, 140, 130, 255});
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      // Pixels exactly 8 away count as pupil, so row 40 of the left eye is red from x 32 to 48.
      if (std::hypot(x - 40, y - 40) <= 8 || std::hypot(x - 100, y - 40) <= 8) {
        row[x * 4 + 0] = 220;
        row[x * 4 + 1] = 30;
        row[x * 4 + 2] = 35;
      }
    }
  }
  return picture;
}

// The settings that differ from check to check; stroke() fixes the rest. The size is a diameter:
// 20 reaches 10 pixels either side of the point.
struct Brush {
  RetouchKind kind;
  double size;
  double hardness;
  double strength;
};

// One stroke of a single point on a fresh raster of the picture, the picture being its own
// source; the result as a picture.
RGBABuffer stroke(const RGBABuffer& target, const Brush& brush, RetouchOffset offset, PointF point,
                  SelectionPtr selection = nullptr) {
  // These fixed values are shared by all the strokes. With saturate off the sponge takes colour
  // away, which is the direction its check expects.
  RetouchSettings settings(brush.kind);
  settings.size = brush.size;
  settings.hardness = brush.hardness;
  settings.strength = brush.strength;
  settings.range = ToneRange::midtones;
  settings.saturate = false;
  settings.spacing = 0.15;
  RetouchStroke retouch(TileSet::from(target), settings, std::move(selection), std::nullopt,
                        offset);
  // The stroke is closed with end() before its result is read.
  retouch.add(point);
  retouch.end();
  return retouch.result().toBuffer();
}

// The red contrast under the brush's middle.
double contrast(const RGBABuffer& picture) { return stddev(picture, {92, 52, 16, 16}, 0); }

// Cuts the fraction off, for the report text only; the checks compare the full doubles.
std::string whole(double value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace

// Each brush works on a fresh raster, so no check sees the marks of an earlier one, and each
// result is compared with the untouched picture it came from. The rectangles given to
// changedOutside() are x, y, width and height: the brush's square with a small margin, outside
// which a single altered pixel fails the check.
void retouch(STest& t) {
  const RGBABuffer stripes = texture(kWidth, kHeight, 12);
  const RGBABuffer skin = skinGradient();
  const RGBABuffer spotted = blemished(skin);
  const RGBABuffer tone = solid(kWidth, kHeight, {160, 110, 70, 255});
  const PointF middle{100, 60};

  const RGBABuffer cloned = stroke(stripes, {RetouchKind::clone, 20, 1, 0.5}, {40, 0}, {80, 60});
  // A radius of 10 around (80, 60) covers x 70 to 90; the rectangle spans 69 to 91, one pixel more
  // on each side.
  t.check(changedOutside(cloned, stripes, {69, 49, 23, 23}) == 0,
          "Clone Stamp: no pixel outside the brush changed");
  int copied = 0;
  // An 11 x 11 block, hence 121. Its corners lie about 7 pixels from the centre, well within the
  // radius of 10, so soft edge pixels cannot spoil the exact comparison. Target x 75 to 85 reads
  // source x 115 to 125.
  for (int y = 55; y <= 65; ++y) {
    for (int x = 75; x <= 85; ++x) copied += cloned.pixel(x, y) == stripes.pixel(x + 40, y);
  }
  t.check(copied == 121,
          "Clone Stamp: the brush center is an exact copy of source = target + offset (" +
              std::to_string(copied) + "/121 px)");

  // The source is centred on (50, 60), so with a radius of 12 it reaches x 62 at most and never
  // touches the blemish, which starts at 95.
  const RGBABuffer healed = stroke(spotted, {RetouchKind::heal, 24, 0.8, 0.5}, {-50, 0}, middle);
  const RGBA8 h = healed.pixel(100, 60);
  const RGBA8 clean = skin.pixel(100, 60);
  // The clean skin here is (175, 150, 100), against (30, 20, 20) in the blemish, so leaving the
  // spot as it was fails by far.
  t.check(std::abs(h[0] - clean[0]) <= 7 && std::abs(h[1] - clean[1]) <= 7,
          "Healing Brush: the blemish takes the surrounding color (got " + pixelText(h) +
              ", clean " + pixelText(clean) + ")");
  t.check(changedOutside(healed, spotted, {85, 45, 31, 31}) == 0,
          "Healing Brush: nothing outside the brush changed");
  const RGBA8 source = spotted.pixel(50, 60);
  // The source pixel is (162, 150, 100), so only red can tell healing from cloning. A plain copy
  // would give a difference of 0; a perfect heal gives 175 - 162 = 13. Together with the tolerance
  // above, red must land between 170 and 182.
  t.check(std::abs(h[0] - source[0]) >= 8,
          "Healing corrects color: the result is not a plain copy of the (darker-red) source "
          "(heal " +
              std::to_string(h[0]) + " vs source " + std::to_string(source[0]) + ")");

  // The 11 is the radius of the 22-pixel brush used next. The offset found is reported but not
  // checked; only the healed colour counts, with a tolerance of 9 rather than 7.
  const RetouchOffset found = RetouchStroke::autoSource(TileSet::from(spotted), middle, 11);
  const RGBABuffer spotHealed =
      stroke(spotted, {RetouchKind::spotHeal, 22, 0.5, 0.5}, found, middle);
  const RGBA8 q = spotHealed.pixel(100, 60);
  t.check(std::abs(q[0] - clean[0]) <= 9 && std::abs(q[1] - clean[1]) <= 9,
          "Spot Healing: the spot disappears with an automatic source (got " + pixelText(q) +
              ", clean " + pixelText(clean) + ", source offset (" + std::to_string(found.dx) +
              ", " + std::to_string(found.dy) + "))");

  const RGBABuffer dodged = stroke(tone, {RetouchKind::dodge, 30, 1, 0.6}, {}, middle);
  const RGBABuffer burnt = stroke(tone, {RetouchKind::burn, 30, 1, 0.6}, {}, middle);
  const RGBABuffer sponged = stroke(tone, {RetouchKind::sponge, 30, 1, 0.6}, {}, middle);
  // Radius 15 around the middle covers x 85 to 115 and y 45 to 75, plus one pixel on each side.
  const IRect toneBrush{84, 44, 33, 33};
  const int toneLuma = luma(tone.pixel(100, 60));
  const int dodgeLuma = luma(dodged.pixel(100, 60));
  const int burnLuma = luma(burnt.pixel(100, 60));
  t.check(dodgeLuma > toneLuma + 15 && changedOutside(dodged, tone, toneBrush) == 0,
          "Dodge lightens inside the brush only (" + std::to_string(toneLuma) + " → " +
              std::to_string(dodgeLuma) + ")");
  t.check(burnLuma < toneLuma - 15 && changedOutside(burnt, tone, toneBrush) == 0,
          "Burn darkens inside the brush only (→ " + std::to_string(burnLuma) + ")");
  const RGBA8 flat = tone.pixel(100, 60);
  const RGBA8 grey = sponged.pixel(100, 60);
  // Red minus blue measures the colour left: it starts at 160 - 70 = 90 and must fall below 70.
  t.check(grey[0] - grey[2] < flat[0] - flat[2] - 20,
          "Sponge removes color (" + pixelText(flat) + " → " + pixelText(grey) + ")");

  const RGBABuffer blurred = stroke(stripes, {RetouchKind::blur, 40, 1, 1}, {}, middle);
  const RGBABuffer sharpened = stroke(stripes, {RetouchKind::sharpen, 40, 1, 1}, {}, middle);
  // contrast() measures x 92 to 107 and y 52 to 67, wholly inside the 40-pixel brush, so untouched
  // stripes do not dilute the figures.
  const double stripeContrast = contrast(stripes);
  const double blurContrast = contrast(blurred);
  const double sharpContrast = contrast(sharpened);
  t.check(blurContrast < 0.8 * stripeContrast, "Blur brush softens detail (stripe contrast " +
                                                   whole(stripeContrast) + " → " +
                                                   whole(blurContrast) + ")");
  // Equal contrast is enough to pass here, while the blur above must lose more than a fifth.
  t.check(
      sharpContrast >= stripeContrast && changedOutside(sharpened, stripes, {79, 39, 43, 43}) == 0,
      "Sharpen brush crisps detail (" + whole(stripeContrast) + " → " + whole(sharpContrast) +
          ") and stays inside the brush");

  // The selection covers x 0 to 99. The probes at 90 and 110 are equally far from the stroke's
  // centre, so only the selection can make them differ; checking both also catches a stroke that
  // does nothing.
  const SelectionPtr leftHalf = rectangleSelection(kWidth, kHeight, {0, 0, kWidth / 2, kHeight});
  const RGBABuffer held = stroke(tone, {RetouchKind::burn, 40, 1, 1}, {}, middle, leftHalf);
  t.check(held.pixel(110, 60) == tone.pixel(110, 60) && held.pixel(90, 60) != tone.pixel(90, 60),
          "Retouch brushes respect the selection");

  const RGBABuffer redEyes = eyes();
  TileSet raster = TileSet::from(redEyes);
  // Changes the raster in place and returns a pixel count; redEyes stays as the reference.
  const std::int64_t changed = RedEye::fix(raster, {40, 40}, 12, 0.5);
  const RGBABuffer corrected = raster.toBuffer();
  const RGBA8 pupil = corrected.pixel(40, 40);
  // A radius-8 pupil holds 197 pixels, so more than half must change. Red exceeds the stronger of
  // green and blue by 220 - 35 = 185 before the fix.
  t.check(changed > 100 && pupil[0] - std::max(pupil[1], pupil[2]) < 40,
          "Red Eye: the red pupil becomes dark and neutral (" + pixelText(pupil) + ", " +
              std::to_string(changed) + " px)");
  // The circle of radius 12 spans 28 to 52 both ways, and the rectangle adds one pixel. The other
  // pupil starts at x 92.
  t.check(corrected.pixel(100, 40) == redEyes.pixel(100, 40) &&
              changedOutside(corrected, redEyes, {27, 27, 27, 27}) == 0,
          "Red Eye: the other eye and everything outside the circle stay untouched");
}

}  // namespace lumatel::LumatelSelfTest
