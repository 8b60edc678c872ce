/*
 * Resamples an image at a fractional offset and blends it source-over into RGBA memory. The offset
 * of each axis is split into a whole base and a fraction; the bases limit the loops to the target
 * pixels the image can reach, and the fractions weigh four neighbouring texels.
 */
#include "platform/graphics/SubpixelShift.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumatel {
namespace {

// Memory position X samples the image at X - t in pixel-centre coordinates: between pixel
// X + base and the next one, the latter weighing `fraction`.
struct Axis {
  long long base;
  float fraction;
};

// For t = 0.25, floor(-0.25) gives base -1 and fraction 0.75: position X takes a quarter of pixel
// X - 1 and three quarters of pixel X.
Axis axisOf(double t) {
  const double back = std::floor(-t);
  return {static_cast<long long>(back), static_cast<float>(-t - back)};
}

}  // namespace

bool compositeShifted(const QImage& source, double tx, double ty, QImage& target) {
  if (target.format() != QImage::Format_RGBA8888_Premultiplied) return false;
  constexpr double reach = 1 << 30;
  // Written as a negated comparison so that NaN is refused too; the bound keeps the conversion to
  // long long in range.
  if (!(std::fabs(tx) < reach) || !(std::fabs(ty) < reach)) return false;
  const QImage pixels = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const int width = pixels.width(), height = pixels.height();
  const Axis ax = axisOf(tx), ay = axisOf(ty);
  const float wx[2] = {1 - ax.fraction, ax.fraction};
  const float wy[2] = {1 - ay.fraction, ay.fraction};
  // Memory pixels whose samples reach the image: base + X in -1 ... size - 1.
  const auto range = [](long long base, int size, int limit) {
    return std::pair<int, int>(static_cast<int>(std::clamp(-1 - base, 0LL, 1LL * limit)),
                               static_cast<int>(std::clamp(size - base, 0LL, 1LL * limit)));
  };
  // With tx = 0.25, a width of 4 and a target 6 wide, x runs from 0 to 4: one column more than the
  // image, for its fading right edge.
  const auto [x0, x1] = range(ax.base, width, target.width());
  const auto [y0, y1] = range(ay.base, height, target.height());
  const auto texel = [&](long long u, long long v, int c) -> float {
    if (u < 0 || v < 0 || u >= width || v >= height) return 0;
    return pixels.constScanLine(static_cast<int>(v))[u * 4 + c];
  };
  for (int y = y0; y < y1; ++y) {
    const long long v = y + ay.base;
    // scanLine detaches a QImage whose data is shared, so the writes would then go to a new copy
    // held by `target`.
    uchar* out = target.scanLine(y);
    for (int x = x0; x < x1; ++x) {
      const long long u = x + ax.base;
      std::uint8_t s[4];
      for (int c = 0; c < 4; ++c) {
        const float value = wy[0] * (wx[0] * texel(u, v, c) + wx[1] * texel(u + 1, v, c)) +
                            wy[1] * (wx[0] * texel(u, v + 1, c) + wx[1] * texel(u + 1, v + 1, c));
        s[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
      uchar* d = out + x * 4;
      // Colours are premultiplied, so only the old value is scaled; adding 127 rounds the division
      // to nearest. An old 200 under alpha 150 keeps (200 * 105 + 127) / 255 = 82.
      const int keep = 255 - s[3];
      for (int c = 0; c < 4; ++c) {
        d[c] = static_cast<uchar>(std::min(255, s[c] + (d[c] * keep + 127) / 255));
      }
    }
  }
  return true;
}

}  // namespace lumatel
