/*
 * Encodes images to file bytes through the platform's picture encoder, and prepares pictures by
 * shrinking them or laying them over a colour. PNG output goes through the general encode(), which
 * bounds a lossy quality before the encoder sees it. Both background forms share one banded loop,
 * writing into a new buffer or in place, and then wrap the result as an image that owns its
 * pixels.
 */
#include "engine/io/ImageExport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imageio/ImageShrinking.h"

namespace lumatel::ImageExport {

double clampedQuality(double quality) {
  constexpr double kLowest = 0.05;
  // A NaN compares false with everything, so std::max and std::min below would pass it through
  // unchanged.
  if (std::isnan(quality)) return kLowest;
  return std::min(std::max(quality, kLowest), 1.0);
}

std::optional<std::vector<std::uint8_t>> encode(const Image& image, std::string_view type,
                                                const ImageProperties& properties) {
  ImageProperties written = properties;
  if (written.lossyCompressionQuality) {
    written.lossyCompressionQuality = clampedQuality(*written.lossyCompressionQuality);
  }
  return imageio::encodePicture(image, type, written);
}

std::optional<std::vector<std::uint8_t>> pngData(const std::optional<Image>& image, double dpi) {
  if (!image || image->isNull()) return std::nullopt;
  ImageProperties properties;
  properties.dpiWidth = dpi;
  properties.dpiHeight = dpi;
  return encode(*image, imageio::kPngType, properties);
}

Image scaled(const Image& image, int maxSide) {
  if (image.isNull()) return image;
  // Taken from the longer side, so one factor keeps the proportions: 4000 x 3000 with maxSide 1000
  // gives 0.25 and 1000 x 750.
  const double factor =
      static_cast<double>(maxSide) / static_cast<double>(std::max(image.width(), image.height()));
  if (factor >= 1) return image;
  const int width = std::max(1, static_cast<int>(image.width() * factor));
  // A thin picture may truncate to 0, as 4000 x 2 at 0.25 does; it keeps one row instead.
  const int height = std::max(1, static_cast<int>(image.height() * factor));
  // When shrinking gives no image, the original comes back at full size.
  return imageio::shrinkImage(image, width, height).value_or(image);
}

namespace {

// Lays `source` over the colour into `target`, which may be `source` itself.
void layOver(const RGBABuffer& source, RGBABuffer& target, const OmbrelColor& color) {
  const RGBA8 fill = premultipliedBytes(OmbrelColor(color.r, color.g, color.b, 1));
  const int width = source.width(), height = source.height();
  constexpr int kRowsPerBand = 32;
  const std::size_t bands = static_cast<std::size_t>((height + kRowsPerBand - 1) / kRowsPerBand);
  // Bands share no rows, so they can run in parallel without locks; 70 rows make three bands, the
  // last of rows 64 to 69.
  concurrentPerform(bands, [&](std::size_t band) {
    const int first = static_cast<int>(band) * kRowsPerBand;
    const int last = std::min(height, first + kRowsPerBand);
    for (int y = first; y < last; ++y) {
      const std::uint8_t* from = source.row(y);
      std::uint8_t* to = target.row(y);
      for (int x = 0; x < width * 4; x += 4) {
        // Read before anything is written, because in place the alpha byte is overwritten with 255
        // below.
        const std::uint32_t keep = 255u - from[x + 3];
        for (int c = 0; c < 3; ++c) {
          // fill × keep / 255, rounded to nearest.
          const std::uint32_t t = fill[c] * keep + 128;
          // Divides by 255 without a division: fill 200 and keep 127 give t = 25528, then (25528 +
          // 99) >> 8 = 100, for 99.6 exactly. The cap matters only for a pixel whose colour
          // exceeds its alpha.
          const std::uint32_t value = from[x + c] + ((t + (t >> 8)) >> 8);
          to[x + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
        }
        to[x + 3] = 255;
      }
    }
  });
}

}  // namespace

std::optional<Image> sharedImage(RGBABuffer&& buffer) {
  // The buffer moves to the heap before its address is taken, and the image gets the shared
  // pointer as the owner of those pixels.
  auto pixels = std::make_shared<const RGBABuffer>(std::move(buffer));
  return Image::overRGBA8Premultiplied(pixels->data(), pixels->width(), pixels->height(),
                                       static_cast<std::size_t>(pixels->width()) * 4, pixels);
}

std::optional<Image> onBackground(const RGBABuffer& buffer, const OmbrelColor& color) {
  RGBABuffer out(buffer.width(), buffer.height());
  layOver(buffer, out, color);
  return sharedImage(std::move(out));
}

std::optional<Image> onBackground(RGBABuffer&& buffer, const OmbrelColor& color) {
  layOver(buffer, buffer, color);
  return sharedImage(std::move(buffer));
}

}  // namespace lumatel::ImageExport
