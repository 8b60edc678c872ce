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
  const std::size_t rowBytes = static_cast<std::size_t>(out.width()) * 4;
  // Band by band, so that each band's colour is capped while it is still in cache.
  constexpr int kBandRows = 32;
  const int bands = (h + kBandRows - 1) / kBandRows;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int first = static_cast<int>(band) * kBandRows;
    const int end = std::min(h, first + kBandRows);
    // Rows count down from the top; the area's y counts up from the bottom.
    context().render(image, {0, h - end, w, end - first}, out.row(first), rowBytes);
    for (int y = first; y < end; ++y) {
      std::uint8_t* p = out.row(y);
      for (int x = 0; x < w * 4; x += 4) {
        const std::uint8_t a = p[x + 3];
        for (int c = 0; c < 3; ++c) p[x + c] = std::min(p[x + c], a);
      }
    }
  });
  return out;
}

}  // namespace lumatel::LumatelCI
