/*
 * Builds the pictures and the layered document that checks work on, and measures the results.
 * Pictures are plain RGBA buffers that are written row by row and read back through px(), near(),
 * maxDiff(), changedOutside() and stddev(). pixelLayer() turns such a buffer into a layer's tiles,
 * and sampleDoc() combines these layers with text, shape, adjustment and fill layers. structure()
 * turns a layer tree into lines of text, so two trees can be compared as lists of strings.
 */
#include "app/selftest/SelfTestFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "app/selftest/SelfTestSwitches.h"
#include "engine/core/AdjustmentSpec.h"
#include "engine/core/TileSet.h"
#include "engine/document/EffectsSpec.h"
#include "engine/document/FillSpec.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "engine/io/ImageImport.h"
#include "platform/foundation/NamedEnum.h"
#include "platform/foundation/Uuid.h"

namespace lumatel::LumatelSelfTest {
namespace {

std::string flag(std::string_view name, bool value) {
  return std::string(name) + ":" + (value ? "true" : "false");
}

// Halves away from zero.
long byteScale(double fraction) { return std::lround(fraction * 255); }

// Writes straight into the rows without clipping, so the rectangle must lie inside the buffer. The
// right and bottom ends are exclusive, and an empty rectangle writes nothing.
void fillRect(RGBABuffer& buffer, const IRect& rect, const RGBA8& pixel) {
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    std::uint8_t* row = buffer.row(static_cast<int>(y));
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) std::memcpy(row + x * 4, pixel.data(), 4);
  }
}

}  // namespace

RGBABuffer solid(int width, int height, const RGBA8& pixel) {
  RGBABuffer out(width, height);
  // The size is taken from the buffer, not from the arguments, so the fill matches the memory that
  // is there.
  fillRect(out, {0, 0, out.width(), out.height()}, pixel);
  return out;
}

RGBABuffer texture(int width, int height, int period) {
  RGBABuffer out(width, height);
  // At least 1, so the division below cannot be by zero. An odd period loses its remainder: 13
  // gives stripes of 6 pixels, just like 12.
  const int half = std::max(2, period) / 2;
  for (int y = 0; y < out.height(); ++y) {
    std::uint8_t* row = out.row(y);
    // Multiplying before dividing keeps the ramp in integers: at height 200 it runs from 40 in the
    // first row to 149 + 40 = 189 in the last.
    const auto green = static_cast<std::uint8_t>(std::min(255, y * 150 / out.height() + 40));
    for (int x = 0; x < out.width(); ++x) {
      // Evaluated from left to right: with half = 6, x + y = 13 gives stripe 2, which is even, and
      // x + y = 6 gives stripe 1, which is odd.
      const bool even = (x + y) / half % 2 == 0;
      row[x * 4 + 0] = even ? 200 : 60;
      row[x * 4 + 1] = green;
      row[x * 4 + 2] = even ? 90 : 170;
      row[x * 4 + 3] = 255;
    }
  }
  return out;
}

RGBA8 px(const RGBABuffer& buffer, std::int64_t x, std::int64_t y) { return buffer.pixel(x, y); }

bool near(const RGBA8& pixel, const std::array<int, 4>& expected, int tolerance) {
  for (std::size_t c = 0; c < 4; ++c) {
    if (std::abs(static_cast<int>(pixel[c]) - expected[c]) > tolerance) return false;
  }
  return true;
}

int maxDiff(const RGBABuffer& a, const RGBABuffer& b) {
  // 999 lies above the largest possible byte difference of 255, so a size mismatch fails any
  // tolerance a byte comparison would use.
  if (a.width() != b.width() || a.height() != b.height()) return 999;
  int largest = 0;
  const std::uint8_t* pa = a.data();
  const std::uint8_t* pb = b.data();
  // Alpha bytes count like the colour bytes. Two empty buffers of equal size give 0.
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    largest = std::max(largest, std::abs(static_cast<int>(pa[i]) - static_cast<int>(pb[i])));
  }
  return largest;
}

std::int64_t changedOutside(const RGBABuffer& a, const RGBABuffer& b, const IRect& keep) {
  std::int64_t count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // The rectangle is half open: {60, 40, 140, 80} keeps x from 60 to 199 and y from 40 to 119.
      // An empty one keeps nothing, so the whole extent is compared.
      const bool kept = keep.x <= x && x < keep.x + keep.w && keep.y <= y && y < keep.y + keep.h;
      if (!kept && a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

double stddev(const RGBABuffer& buffer, const IRect& rect, int channel) {
  // NaN compares false with <, > and ==, so a threshold check on an empty rectangle does not pass
  // by accident.
  if (rect.isEmpty()) return std::numeric_limits<double>::quiet_NaN();
  // A channel outside 0 to 3 is moved to the nearest one instead of reading past the pixel.
  const auto index = static_cast<std::size_t>(std::clamp(channel, 0, 3));
  double sum = 0;
  double squares = 0;
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) {
      const double value = buffer.pixel(x, y)[index];
      sum += value;
      squares += value * value;
    }
  }
  const double count = static_cast<double>(rect.w) * static_cast<double>(rect.h);
  const double mean = sum / count;
  // The root of the mean square less the squared mean: equal shares of 60 and 200 give 21800 - 130
  // * 130 = 4900, hence 70. On a flat area rounding can push the difference just below zero, where
  // the root would be NaN; the max prevents that.
  return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

LumatelLayer pixelLayer(const std::string& name, const RGBABuffer& buffer) {
  LumatelLayer layer(Uuid::random(), name, LumatelLayerKind::pixel);
  layer.pixels = TileSet::from(buffer);
  return layer;
}

std::optional<RGBABuffer> load(std::string_view fileName) { return load(imagesDir(), fileName); }

std::optional<RGBABuffer> load(const std::filesystem::path& folder, std::string_view fileName) {
  const std::filesystem::path file = folder / std::filesystem::path(std::string(fileName));
  std::error_code error;
  // The overload with an error code reports a missing or unreadable path as false instead of
  // throwing, and a folder is turned down here as well.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  // The decoder gets the bytes without the file name, so the extension plays no part in the
  // decoding.
  auto picture = ImageImport::decode(data);
  if (!picture) return std::nullopt;
  return std::move(picture->buffer);
}

std::shared_ptr<LumatelDocument> sampleDoc() {
  constexpr int kWidth = 300;
  constexpr int kHeight = 200;
  auto doc = std::make_shared<LumatelDocument>(texture(kWidth, kHeight), 72, "Background");
  doc->layers().front().name = "Photo";

  RGBABuffer paintPixels(kWidth, kHeight);
  // Covers x from 60 to 199 and y from 40 to 119; the rest of the layer is left as the new buffer
  // has it.
  fillRect(paintPixels, {60, 40, 140, 80}, {0, 90, 180, 255});
  LumatelLayer paint = pixelLayer("Paint", paintPixels);
  TileSet mask(doc->grid());
  for (int y = 0; y < kHeight; ++y) {
    // The mask's edge at x = 120 runs through the blue rectangle, so the layer has both a masked
    // and an unmasked part to test.
    for (int x = 0; x < 120; ++x) mask.setPixel(x, y, {255, 255, 255, 255});
  }
  paint.mask = std::move(mask);
  paint.blendMode = BlendMode::screen;
  paint.opacity = 0.85;
  paint.fillOpacity = 0.9;
  doc->layers().push_back(std::move(paint));

  LumatelLayer title(Uuid::random(), "Title", LumatelLayerKind::text);
  TextSpec text("Veltmoor");
  text.size = 36;
  text.color = RGBA::white;
  text.x = 20;
  text.y = 140;
  title.text = text;
  title.effects.shadowOn = true;

  LumatelLayer badge(Uuid::random(), "Badge", LumatelLayerKind::shape);
  ShapeSpec ellipse(ShapeKind::ellipse);
  ellipse.x = 220;
  ellipse.y = 20;
  ellipse.w = 60;
  ellipse.h = 60;
  ellipse.cornerRadius = 16;
  ellipse.sides = 6;
  ellipse.fillEnabled = true;
  ellipse.fillColor = RGBA(0.25, 0.55, 0.95, 1);
  ellipse.strokeEnabled = false;
  ellipse.strokeColor = RGBA::white;
  ellipse.strokeWidth = 4;
  ellipse.rotation = 0;
  badge.shape = ellipse;

  LumatelLayer tint = pixelLayer("Clip tint", solid(kWidth, kHeight, {255, 200, 0, 255}));
  tint.isClipping = true;
  tint.blendMode = BlendMode::multiply;

  LumatelLayer titles(Uuid::random(), "Titles", LumatelLayerKind::group);
  titles.opacity = 0.9;
  // The order matters: the tint clips to the layer directly below it, which is the badge, so
  // nothing may be put between the two.
  titles.children = {std::move(title), std::move(badge), std::move(tint)};
  doc->layers().push_back(std::move(titles));

  LumatelLayer curves(Uuid::random(), "Curves 1", LumatelLayerKind::adjustment);
  AdjustmentSpec curve(AdjustmentType::curves);
  curve.curves[0] = {{0, 0}, {0.4, 0.55}, {1, 1}};
  curves.adjustment = curve;
  // Copied before the layer is moved into the document, because `curves` must not be read after
  // that.
  const Uuid curvesID = curves.id;
  doc->layers().push_back(std::move(curves));

  LumatelLayer sky(Uuid::random(), "Sky tint", LumatelLayerKind::fill);
  FillSpec gradient(FillKind::linearGradient);
  gradient.color1 = RGBA(0.2, 0.4, 1, 1);
  gradient.color2 = RGBA(1, 1, 1, 0);
  gradient.angle = 90;
  gradient.centerX = 0.5;
  gradient.centerY = 0.5;
  gradient.radius = 0.5;
  gradient.pattern = PatternKind::checker;
  gradient.scale = 32;
  gradient.reverse = false;
  sky.fill = gradient;
  sky.blendMode = BlendMode::softLight;
  sky.fillOpacity = 0.6;
  doc->layers().push_back(std::move(sky));

  // The layers were added directly to the document's list, so the whole picture is marked as
  // changed by hand. The history is reset last, so its single step is the finished sample and not
  // a half-built one.
  doc->setActiveID(curvesID);
  doc->markAllDirty();
  doc->resetHistory();
  return doc;
}

std::vector<std::string> structure(std::span<const LumatelLayer> layers, int depth) {
  std::vector<std::string> lines;
  for (const LumatelLayer& layer : layers) {
    std::string line = std::to_string(depth);
    // Opacities are compared as bytes, so 0.85 appears as 217 and differences below one step
    // vanish. A "|" inside a layer's name is not escaped.
    for (const std::string& part :
         {layer.name, std::string(rawValue(layer.kind)), std::string(rawValue(layer.blendMode)),
          std::to_string(byteScale(layer.opacity)), std::to_string(byteScale(layer.fillOpacity)),
          flag("clip", layer.isClipping), flag("mask", layer.hasMask()),
          flag("vis", layer.isVisible)}) {
      line += "|" + part;
    }
    lines.push_back(std::move(line));
    // A group's children follow right after it, one level deeper: in the sample document,
    // "0|Titles" is followed by the lines for "1|Title", "1|Badge" and "1|Clip tint", and the
    // whole tree gives eight lines.
    const std::vector<std::string> children = structure(layer.children, depth + 1);
    lines.insert(lines.end(), children.begin(), children.end());
  }
  return lines;
}

}  // namespace lumatel::LumatelSelfTest
