// Where the spot healing brush copies from: a nearby place whose surroundings look like the
// spot's and whose inside is smooth.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "engine/tools/RetouchStroke.h"

namespace lumatel {
namespace {

// Whole pixels from doubles, held where sums of three of them cannot overflow; no canvas comes
// near the bound, so a place that far off simply never fits.
constexpr double kFarthest = 0x1p60;

std::int64_t wholePixels(double v) {
  return static_cast<std::int64_t>(std::clamp(v, -kFarthest, kFarthest));
}

struct Offset {
  std::int64_t x, y;
};

// (cos a x k x r, sin a x k x r) rounded to whole pixels, halves away from zero.
Offset onCircle(double angle, double factor, double r) {
  return {wholePixels(std::round(std::cos(angle) * factor * r)),
          wholePixels(std::round(std::sin(angle) * factor * r))};
}

}  // namespace

RetouchOffset RetouchStroke::autoSource(const TileSet& raster, PointF center, double radius) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius)) return {};
  const double r = radius;
  std::array<Offset, 24> ring;
  for (int k = 0; k < 24; ++k) ring[k] = onCircle(2 * std::numbers::pi * k / 24, 1.15, r);
  const Offset c{wholePixels(std::trunc(center.x)), wholePixels(std::trunc(center.y))};
  const std::int64_t m = wholePixels(std::trunc(r));
  const std::int64_t W = raster.grid().width(), H = raster.grid().height();

  RetouchOffset answer{wholePixels(std::trunc(2 * r)), 0};
  double best = std::numeric_limits<double>::max();
  for (const double factor : {2.2, 3.0, 4.0}) {
    for (int j = 0; j < 12; ++j) {
      const Offset o = onCircle(2 * std::numbers::pi * j / 12, factor, r);
      const Offset q{c.x + o.x, c.y + o.y};
      if (q.x - m < 0 || q.y - m < 0 || q.x + m >= W || q.y + m >= H) continue;
      double match = 0, smoothness = 0;
      const RGBA8 centre = raster.pixel(q.x, q.y);
      for (const Offset& e : ring) {
        const RGBA8 a = raster.pixel(c.x + e.x, c.y + e.y);
        const RGBA8 b = raster.pixel(q.x + e.x, q.y + e.y);
        for (int ch = 0; ch < 3; ++ch) {
          const double delta = static_cast<double>(a[ch]) - b[ch];
          match += delta * delta;
        }
        const RGBA8 inner = raster.pixel(q.x + e.x / 2, q.y + e.y / 2);
        for (int ch = 0; ch < 3; ++ch) smoothness += std::abs(inner[ch] - centre[ch]);
      }
      const double score = match + 20 * smoothness;
      if (score < best) {
        best = score;
        answer = {o.x, o.y};
      }
    }
  }
  return answer;
}

}  // namespace lumatel
