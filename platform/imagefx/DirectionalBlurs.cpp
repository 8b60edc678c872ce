// The blurs along a path: motion (a straight streak through each pixel) and zoom (a streak
// along the ray from a centre). Both average many samples as a few passes of few samples
// each, so a long streak costs little more than a short one.
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/BilinearSampler.h"
#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

constexpr double kMaxMotionRadius = 1000;
// A streak of more samples than this is split into passes; few samples a pass keep the total
// small (three passes of 6 stand for 216 samples).
constexpr int kSamplesPerPass = 8;

// How n evenly weighted samples are split into passes whose counts multiply to at least n.
std::vector<int> passCounts(double n) {
  std::vector<int> counts;
  int passes = 1;
  while (std::pow(kSamplesPerPass, passes) < n) ++passes;
  const int each = static_cast<int>(std::ceil(std::pow(n, 1.0 / passes) - 1e-9));
  counts.assign(static_cast<std::size_t>(passes), std::max(each, 1));
  return counts;
}

// A weighted whole-pixel offset: a blur with fixed offsets is a sum of shifted rows.
struct Tap {
  int dx, dy;
  float weight;
};

// n samples `step` apart along (ux, uy) (raster direction), centred on the pixel, each
// spread bilinearly over the four pixels around it, each weighing 1 / n.
std::vector<Tap> lineTaps(int n, double step, double ux, double uy) {
  std::map<std::pair<int, int>, double> weights;
  for (int k = 0; k < n; ++k) {
    const double t = (k - (n - 1) / 2.0) * step;
    const double px = t * ux, py = t * uy;
    const double fx = std::floor(px), fy = std::floor(py);
    const double ax = px - fx, ay = py - fy;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    weights[{x0, y0}] += (1 - ax) * (1 - ay);
    weights[{x0 + 1, y0}] += ax * (1 - ay);
    weights[{x0, y0 + 1}] += (1 - ax) * ay;
    weights[{x0 + 1, y0 + 1}] += ax * ay;
  }
  std::vector<Tap> taps;
  for (const auto& [offset, weight] : weights) {
    if (weight > 1e-9)
      taps.push_back({offset.first, offset.second, static_cast<float>(weight / n)});
  }
  return taps;
}

int reach(const std::vector<Tap>& taps) {
  int m = 0;
  for (const Tap& tap : taps) m = std::max({m, std::abs(tap.dx), std::abs(tap.dy)});
  return m;
}

// out(x, y) = sum of weight * in(x + d + dx, y + d + dy), where `in` reaches d pixels
// further than `out` on every side.
void convolveTaps(const FxRaster& in, int d, FxRaster& out, const std::vector<Tap>& taps) {
  const int w = out.width();
  // A row is summed a chunk at a time, so that the sums stay in the first-level cache while
  // every tap adds to them.
  constexpr int kChunk = 1024;
  fx::forEachBand(out.height(), 8, [&](int first, int end) {
    float sum[kChunk];
    for (int y = first; y < end; ++y) {
      std::uint8_t* target = out.row(y);
      for (int i0 = 0; i0 < w * 4; i0 += kChunk) {
        const int n = std::min(kChunk, w * 4 - i0);
        std::fill(sum, sum + n, 0.0f);
        for (const Tap& tap : taps) {
          const std::uint8_t* source = in.row(y + d + tap.dy) + (d + tap.dx) * 4 + i0;
          const float weight = tap.weight;
          for (int i = 0; i < n; ++i) sum[i] += weight * static_cast<float>(source[i]);
        }
        for (int i = 0; i < n; ++i) target[i0 + i] = fx::toByte(sum[i]);
      }
    }
  });
}

// The mean of samples spread evenly over 2 radius pixels along the angle (radians,
// counter-clockwise from the x axis on the plane), centred on each pixel.
FxImage motionBlur(const FxImage& image, double radius, double angle) {
  const FxPlane in = image.plane();
  const double r = fx::saneValue(radius, 0, kMaxMotionRadius, 0);
  if (r <= 0 || !std::isfinite(angle)) return fx::copyOf(in);
  // Rows run downwards, so the plane's upward y is the raster's -y.
  const double ux = std::cos(angle), uy = -std::sin(angle);
  // At most one pixel between samples: the streak has no gaps.
  const std::vector<int> counts = passCounts(std::ceil(2 * r) + 1);
  int total = 1;
  for (int n : counts) total *= n;
  const double step = total > 1 ? 2 * r / (total - 1) : 0;
  // Pass i takes counts[i] samples spaced by the product of the earlier counts: together
  // they are `total` samples `step` apart.
  std::vector<std::vector<Tap>> passes;
  double spacing = step;
  for (int n : counts) {
    passes.push_back(lineTaps(n, spacing, ux, uy));
    spacing *= n;
  }
  std::vector<int> margins(passes.size() + 1, 0);
  for (std::size_t i = passes.size(); i-- > 0;) margins[i] = margins[i + 1] + reach(passes[i]);
  return fx::deferredOutput(in, [passes, margins](const FxPlane& in, FxRaster& out) {
    const int w = out.width(), h = out.height();
    if (w == 0 || h == 0) return;
    FxRaster current =
        fx::paddedCopy(in, -margins[0], -margins[0], w + 2 * margins[0], h + 2 * margins[0]);
    for (std::size_t i = 0; i < passes.size(); ++i) {
      const int grow = margins[i + 1];
      if (i + 1 == passes.size()) {
        convolveTaps(current, margins[i] - grow, out, passes[i]);
        break;
      }
      FxRaster next(FxFormat::rgba8, w + 2 * grow, h + 2 * grow);
      convolveTaps(current, margins[i] - grow, next, passes[i]);
      current = std::move(next);
    }
  });
}

// One pass of the zoom blur: each pixel the mean of the source at c + (p - c) s for the
// given scales. Tile by tile, one scale after the other, so that each scale reads a region
// of the source the size of the tile, row by row.
void zoomPass(const FxRaster& source, FxEdge edge, float cx, float cy,
              const std::vector<float>& scales, FxRaster& target) {
  const int w = target.width(), h = target.height();
  const fx::BilinearSampler sampler(source, edge);
  const float inverse = 1.0f / static_cast<float>(scales.size());
  constexpr int kTile = 64;
  const int across = (w + kTile - 1) / kTile, down = (h + kTile - 1) / kTile;
  concurrentPerform(static_cast<std::size_t>(across * down), [&](std::size_t tile) {
    const int x0 = static_cast<int>(tile % across) * kTile;
    const int y0 = static_cast<int>(tile / across) * kTile;
    const int x1 = std::min(w, x0 + kTile), y1 = std::min(h, y0 + kTile);
    fx::Float4 sums[kTile * kTile] = {};
    for (const float s : scales) {
      for (int y = y0; y < y1; ++y) {
        fx::Float4* sum = sums + (y - y0) * kTile;
        const float sy = cy + (static_cast<float>(y) - cy) * s;
        for (int x = x0; x < x1; ++x) {
          sum[x - x0] += sampler.sample(cx + (static_cast<float>(x) - cx) * s, sy);
        }
      }
    }
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* row = target.row(y);
      for (int x = x0; x < x1; ++x) {
        fx::storePixel(sums[(y - y0) * kTile + (x - x0)] * inverse, row + x * 4);
      }
    }
  });
}

// Each pixel p averages the samples c + (p - c) s for scales s from 1 down to 1 - amount,
// spaced geometrically (evenly in log s) so that neighbouring samples lie at most a pixel
// apart even at the corner farthest from the centre.
FxImage zoomBlur(const FxImage& image, PointF center, double amount) {
  const FxPlane in = image.plane();
  const double reachOfStreak = fx::saneValue(amount / 100, 0, 0.99, 0);
  if (reachOfStreak <= 0 || !std::isfinite(center.x) || !std::isfinite(center.y)) {
    return fx::copyOf(in);
  }
  const PointF c = fx::rasterPoint(in, center);
  return fx::deferredOutput(in, [c, reachOfStreak](const FxPlane& in, FxRaster& out) {
    const int w = out.width(), h = out.height();
    if (w == 0 || h == 0) return;
    double farthest = 1;
    for (const double x : {0.0, w - 1.0}) {
      for (const double y : {0.0, h - 1.0}) {
        farthest = std::max(farthest, std::hypot(x - c.x, y - c.y));
      }
    }
    farthest = std::min(farthest, 1e6);
    const double logSmallest = std::log(1 - reachOfStreak);
    const std::vector<int> counts = passCounts(std::ceil(farthest * -logSmallest) + 1);
    int total = 1;
    for (int n : counts) total *= n;
    double logSpacing = total > 1 ? logSmallest / (total - 1) : 0;
    // Later passes read a picture already computed over the whole extent.
    const FxRaster* source = in.raster.get();
    FxEdge edge = in.edge;
    std::optional<FxRaster> scratch[2];
    for (std::size_t pass = 0; pass < counts.size(); ++pass) {
      std::vector<float> scales;
      for (int k = 0; k < counts[pass]; ++k) {
        scales.push_back(static_cast<float>(std::exp(logSpacing * k)));
      }
      logSpacing *= counts[pass];
      FxRaster& target =
          pass + 1 == counts.size() ? out : scratch[pass % 2].emplace(FxFormat::rgba8, w, h);
      zoomPass(*source, edge, static_cast<float>(c.x), static_cast<float>(c.y), scales, target);
      source = &target;
      edge = FxEdge::clamp;
    }
  });
}

}  // namespace

void addDirectionalBlurFilters(std::vector<FxFilterSpec>& filters) {
  filters.push_back({"CIMotionBlur",
                     {{"inputRadius", 20.0}, {"inputAngle", 0.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return motionBlur(image, inputs.number("inputRadius"),
                                         inputs.number("inputAngle"));
                     }});
  filters.push_back({"CIZoomBlur",
                     {{"inputCenter", PointF{150, 150}}, {"inputAmount", 20.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return zoomBlur(image, inputs.vector("inputCenter"),
                                       inputs.number("inputAmount"));
                     }});
}

}  // namespace lumatel
