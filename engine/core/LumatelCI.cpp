#include "engine/core/LumatelCI.h"

#include <algorithm>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::LumatelCI {

const FxContext& context() {
  static const FxContext shared(FxContextOptions{sRGB, sRGB, false});
  return shared;
}

FxImage image(const RGBABuffer& buffer) {
  return FxImage::fromPixels(FxFormat::rgba8, buffer.data(), buffer.width(), buffer.height(),
                             static_cast<std::size_t>(buffer.width()) * 4);
}

RGBABuffer render(const FxImage& image, int width, int height) {
  RGBABuffer out(width, height);
  const int w = std::max(width, 0), h = std::max(height, 0);
  // One render of the whole area, so that a filter's output is computed straight into the
  // buffer.
  context().render(image, {0, 0, w, h}, out.data(), static_cast<std::size_t>(out.width()) * 4);
  constexpr int kBandRows = 32;
  const int bands = (h + kBandRows - 1) / kBandRows;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int first = static_cast<int>(band) * kBandRows;
    const int end = std::min(h, first + kBandRows);
    for (int y = first; y < end; ++y) {
      std::uint8_t* p = out.row(y);
      for (int x = 0; x < w * 4; x += 4) {
        // Most pixels are already valid: write only those that are not.
        const std::uint8_t a = p[x + 3];
        if ((p[x] > a) | (p[x + 1] > a) | (p[x + 2] > a)) {
          for (int c = 0; c < 3; ++c) p[x + c] = std::min(p[x + c], a);
        }
      }
    }
  });
  return out;
}

}  // namespace lumatel::LumatelCI
