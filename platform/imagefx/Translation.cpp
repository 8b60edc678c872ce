#include "platform/imagefx/Translation.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

constexpr double kWholeTolerance = 1e-9;

// An offset split into whole pixels and a fraction in [0, 1).
struct Step {
  std::int64_t whole = 0;
  float fraction = 0;
};

Step stepOf(double offset) {
  const double d = fx::saneValue(offset, -kMaxTranslation, kMaxTranslation, 0);
  const double nearest = std::round(d);
  if (std::abs(d - nearest) <= kWholeTolerance) return {static_cast<std::int64_t>(nearest), 0};
  const double below = std::floor(d);
  return {static_cast<std::int64_t>(below), static_cast<float>(d - below)};
}

int shiftedCoordinate(int origin, std::int64_t by) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{origin} + by,
                                                   -static_cast<std::int64_t>(kMaxTranslation),
                                                   static_cast<std::int64_t>(kMaxTranslation)));
}

// Output pixel (col, row) blends input columns col - 1 and col by 1 - fracX, rows row - 1 and
// row by fracY (raster rows count down, so moving up by fy takes fy of the row below). Each row is
// one run of interleaved channels, whatever the format, so the compiler vectorises it and a
// mask's bytes equal a colour image's alpha bytes.
void blendRows(const FxPlane& in, FxRaster& out, float fracX, float fracY) {
  const int C = out.channels();
  const int growX = fracX > 0 ? 1 : 0, growY = fracY > 0 ? 1 : 0;
  const int w = out.width();
  const std::size_t rowLength = static_cast<std::size_t>(w + growX) * C;
  const float wx = 1.0f - fracX;
  fx::forEachBand(out.height(), 16, [&](int first, int end) {
    thread_local std::vector<std::uint8_t> bytes;
    thread_local std::vector<float> across;
    bytes.resize(rowLength);
    across.resize(static_cast<std::size_t>(w) * C * 2);
    float* above = across.data();
    float* below = above + static_cast<std::size_t>(w) * C;
    // Input row y blended across, into `into`.
    const auto blendAcross = [&](int y, float* into) {
      fx::readRow(in, y, -growX, w + growX, bytes.data());
      for (int i = 0; i < w * C; ++i) {
        const float a = bytes[i];
        into[i] = growX ? a + (static_cast<float>(bytes[i + C]) - a) * wx : a;
      }
    };
    // Each input row is blended across once and serves the two output rows it falls between.
    if (growY) blendAcross(first - 1, above);
    for (int y = first; y < end; ++y) {
      blendAcross(y, below);
      std::uint8_t* target = out.row(y);
      if (growY) {
        for (int i = 0; i < w * C; ++i) {
          target[i] = fx::toByte(above[i] + (below[i] - above[i]) * fracY);
        }
      } else {
        for (int i = 0; i < w * C; ++i) target[i] = fx::toByte(below[i]);
      }
      std::swap(above, below);
    }
  });
}

}  // namespace

FxImage translated(const FxImage& image, double dx, double dy) {
  const FxPlane in = image.plane();
  const Step sx = stepOf(dx), sy = stepOf(dy);
  const FxRect& p = in.placement;
  const FxRect moved{shiftedCoordinate(p.x, sx.whole), shiftedCoordinate(p.y, sy.whole), p.width,
                     p.height};
  if (sx.fraction == 0 && sy.fraction == 0) {
    return FxImage::fromPlane({in.raster, moved, in.edge});
  }
  const FxRect grown{moved.x, moved.y, p.width + (sx.fraction > 0 ? 1 : 0),
                     p.height + (sy.fraction > 0 ? 1 : 0)};
  const float fracX = sx.fraction, fracY = sy.fraction;
  FxImage out = FxImage::deferred(in.raster->format(), grown, [in, fracX, fracY](FxRaster& raster) {
    blendRows(in, raster, fracX, fracY);
  });
  // Beyond the grown raster a clamped input's blend is its edge pixel again, so clamping the
  // grown raster gives the moved infinite image.
  return in.edge == FxEdge::clamp ? out.clampedToExtent() : out;
}

}  // namespace lumatel
