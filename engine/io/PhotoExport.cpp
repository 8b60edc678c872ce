/*
 * Turns a document into encoded picture bytes in a fixed order: size, limit check, flattening,
 * resampling when needed, then encoding. The canvas-size picture is made first and scaled
 * afterwards, so a background is already blended in when resampling happens. A step that yields no
 * picture or no bytes ends in the same error, which names the format.
 */
#include "engine/io/PhotoExport.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/PixelLimits.h"
#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"

namespace lumatel::PhotoExport {
namespace {

constexpr double kLowestScale = 0.01;
constexpr double kHighestScale = 4.0;

int scaledSide(int side, double factor) {
  // A side of 3 at 0.5 is 1.5 and becomes 2; a side of 10 at 0.01 is 0.1, rounds to 0 and is
  // raised to 1, since a picture needs at least one pixel.
  return std::max(1, static_cast<int>(std::round(side * factor)));
}

bool fits(const OutputSize& size, PhotoExportFormat format) {
  const std::int64_t longest = std::max(size.width, size.height);
  // The area is multiplied in 64 bits, because two sides that each fit an int can have a product
  // that does not.
  return longest <= std::min(maxSide(format), kMaxPixelSide) &&
         std::int64_t{size.width} * size.height <= kMaxPixelCount;
}

// The picture to encode at the canvas size: the composite itself, or laid over the background
// in its own pixels. The image shares the composite's pixels.
std::optional<Image> canvasPicture(const LumatelDocument& document,
                                   const PhotoExportOptions& options) {
  RGBABuffer composite = document.flattened();
  if (keepsTransparency(options.format)) return ImageExport::sharedImage(std::move(composite));
  // Each component held to 0...1, not a number as 0; the colour's alpha is not used.
  const RGBA& background = options.background;
  return ImageExport::onBackground(std::move(composite),
                                   OmbrelColor(background.r, background.g, background.b, 1));
}

std::optional<Image> resampled(const Image& picture, const OutputSize& size) {
  RGBABuffer out(size.width, size.height);
  {
    // The context draws into the buffer's pixels, so the inner block ends its life before the
    // buffer is moved into the image.
    const std::unique_ptr<BitmapContext> context = out.makeContext();
    if (!context) return std::nullopt;
    context->setInterpolationQuality(InterpolationQuality::high);
    context->drawImage(picture, RectF(0, 0, size.width, size.height));
  }
  return ImageExport::sharedImage(std::move(out));
}

}  // namespace

double usedScale(double scale) {
  // The test is written so that a NaN, which fails every comparison, takes the lowest scale;
  // infinity passes it and is cut to 4.
  return scale >= kLowestScale ? std::min(scale, kHighestScale) : kLowestScale;
}

OutputSize outputSize(const LumatelDocument& document, const PhotoExportOptions& options) {
  const double factor = usedScale(options.scale);
  return {scaledSide(document.width(), factor), scaledSide(document.height(), factor)};
}

std::vector<std::uint8_t> data(const LumatelDocument& document, const PhotoExportOptions& options) {
  const PhotoExportFormat format = options.format;
  const auto refuse = [&] { return ExportError::cannotEncode(std::string(displayName(format))); };
  const OutputSize size = outputSize(document, options);
  if (!fits(size, format)) throw refuse();

  std::optional<Image> picture = canvasPicture(document, options);
  if (!picture) throw refuse();
  // Compares rounded sizes, not the scale: a 100 x 100 canvas at 1.001 still comes out at 100 x
  // 100 and keeps its pixels untouched.
  if (size.width != document.width() || size.height != document.height()) {
    picture = resampled(*picture, size);
    if (!picture) throw refuse();
  }

  ImageProperties properties;
  properties.dpiWidth = document.dpi();
  properties.dpiHeight = document.dpi();
  if (hasQuality(format))
    properties.lossyCompressionQuality = ImageExport::clampedQuality(options.quality);
  if (format == PhotoExportFormat::tiff) properties.tiffCompression = 5;  // LZW
  std::optional<std::vector<std::uint8_t>> bytes =
      ImageExport::encode(*picture, uti(format), properties);
  if (!bytes) throw refuse();
  return std::move(*bytes);
}

}  // namespace lumatel::PhotoExport
