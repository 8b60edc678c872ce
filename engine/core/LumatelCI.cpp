/*
 * Carries pixels between plain byte blocks and the effect layer's images, for premultiplied colour
 * and for one-byte masks. Both directions of rendering go through the one shared context into
 * newly allocated memory. Colour results then get a second, parallel pass that restores the
 * premultiplied rule; mask bytes have no alpha to obey and are returned as rendered.
 */
#include "engine/core/LumatelCI.h"

#include <algorithm>

#include "engine/core/PixelLimits.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/FxFilter.h"

namespace lumatel::LumatelCI {

const FxContext& context() {
  // A function-local static is built once even when several threads arrive together, so callers
  // need no lock or set-up call.
  static const FxContext shared(FxContextOptions{sRGB, sRGB, false});
  return shared;
}

FxImage image(const RGBABuffer& buffer) {
  return FxImage::fromPixels(FxFormat::rgba8, buffer.data(), buffer.width(), buffer.height(),
                             static_cast<std::size_t>(buffer.width()) * 4);
}

RGBABuffer render(const FxImage& image, int width, int height) {
  RGBABuffer out(width, height);
  // The buffer is at least 1 x 1 even for a size of 0 or less, so the requested area is tracked
  // separately from out.width() and out.height().
  const int w = std::max(width, 0), h = std::max(height, 0);
  // One render of the whole area, so that a filter's output is computed straight into the
  // buffer.
  context().render(image, {0, 0, w, h}, out.data(), static_cast<std::size_t>(out.width()) * 4);
  constexpr int kBandRows = 32;
  // Rounds up so that a partial last band is included: 70 rows give (70 + 31) / 32 = 3 bands, the
  // last covering rows 64 to 69. Bands share no rows, so they can write without locking.
  const int bands = (h + kBandRows - 1) / kBandRows;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int first = static_cast<int>(band) * kBandRows;
    const int end = std::min(h, first + kBandRows);
    for (int y = first; y < end; ++y) {
      std::uint8_t* p = out.row(y);
      for (int x = 0; x < w * 4; x += 4) {
        // Most pixels are already valid: write only those that are not.
        const std::uint8_t a = p[x + 3];
        // A premultiplied colour byte may not exceed its alpha: (200, 90, 10, 128) becomes (128,
        // 90, 10, 128).
        if ((p[x] > a) | (p[x + 1] > a) | (p[x + 2] > a)) {
          for (int c = 0; c < 3; ++c) p[x + c] = std::min(p[x + c], a);
        }
      }
    }
  });
  return out;
}

FxImage maskImage(const std::vector<std::uint8_t>& bytes, int width, int height) {
  // Must precede the multiplication: it rules out negative sides, which the casts would turn into
  // huge counts.
  checkPixelSize(width, height);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (bytes.size() < count) {
    throw PixelSizeError("A mask of " + std::to_string(width) + " × " + std::to_string(height) +
                         " pixels needs " + std::to_string(count) + " bytes, not " +
                         std::to_string(bytes.size()) + ".");
  }
  return FxImage::fromPixels(FxFormat::gray8, bytes.data(), width, height,
                             static_cast<std::size_t>(width));
}

std::vector<std::uint8_t> renderMask(const FxImage& image, int width, int height) {
  if (image.format() != FxFormat::gray8) {
    throw FxFilterError("Only a mask renders into mask bytes.");
  }
  checkPixelSize(width, height);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  context().render(image, {0, 0, width, height}, out.data(), static_cast<std::size_t>(width));
  return out;
}

}  // namespace lumatel::LumatelCI
