// The stamp of paint and erase dabs: a disc or ellipse with a hard or smooth edge, through the
// stroke's per-pixel coverage ceilings, recomputed from the pixels as they were before the
// stroke so that overlapping dabs never build up beyond the brush's opacity.
#include <algorithm>
#include <cmath>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/FloatToByte.h"
#include "engine/core/Saturating.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/DabCoverage.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/TileParts.h"

namespace lumatel {
namespace {

constexpr std::size_t kTilePixels = static_cast<std::size_t>(kTileSize) * kTileSize;

// The pixels of an absent before-tile.
constexpr std::uint8_t kTransparentRow[kTileRowBytes] = {};

}  // namespace

struct BrushStroke::StampShape {
  double cx, cy;
  double r;
  double inner;   // radius of full coverage of a smooth edge
  double reject;  // (r + 1)²: pixels farther away are never looked at more closely
  bool hard;
  bool elliptic;
  double cosA, sinA;
  double roundnessFactor;
  // Squared distance along a row as a quadratic in dx: quadA dx² + quadB dy dx + quadC dy².
  double quadA, quadB, quadC;
  double ceiling;
  float flow;
  bool textured;
  float texture;
  double textureScale;
  float paint255[3];  // the colour's channels times 255
  float paint[3];

  // The coverage of `count` pixels of a row from column x0 at vertical offset dy: 0 or less
  // where the pixel is not covered. Two pixels at a time in vector lanes, with the same
  // operations in the same order as one at a time, so the values are identical.
  template <bool elliptic, bool hardEdge>
  void rowCoverage(double dy, std::int64_t x0, int count, double* out) const {
    const double first = static_cast<double>(x0);
    const double dy2 = dy * dy, cosDy = cosA * dy, sinDy = sinA * dy, edge = r - inner;
    int i = 0;
#if defined(__SSE2__)
    const __m128d half = _mm_set1_pd(0.5), one = _mm_set1_pd(1), centre = _mm_set1_pd(cx);
    const __m128d step = _mm_set1_pd(2);
    __m128d column = _mm_set_pd(first + 1, first);
    for (; i + 2 <= count; i += 2, column = _mm_add_pd(column, step)) {
      const __m128d dx = _mm_sub_pd(_mm_add_pd(column, half), centre);
      __m128d d2;
      if constexpr (elliptic) {
        const __m128d u = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(cosA), dx), _mm_set1_pd(sinDy));
        const __m128d v =
            _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(cosDy), _mm_mul_pd(_mm_set1_pd(sinA), dx)),
                       _mm_set1_pd(roundnessFactor));
        d2 = _mm_add_pd(_mm_mul_pd(u, u), _mm_mul_pd(v, v));
      } else {
        d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_set1_pd(dy2));
      }
      const __m128d d = _mm_sqrt_pd(d2);
      __m128d a;
      if constexpr (hardEdge) {
        a = _mm_min_pd(_mm_add_pd(_mm_sub_pd(_mm_set1_pd(r), d), half), one);
      } else {
        const __m128d t = _mm_div_pd(_mm_sub_pd(d, _mm_set1_pd(inner)), _mm_set1_pd(edge));
        const __m128d smooth = _mm_sub_pd(
            one, _mm_mul_pd(_mm_mul_pd(t, t), _mm_sub_pd(_mm_set1_pd(3), _mm_add_pd(t, t))));
        const __m128d full = _mm_cmple_pd(d, _mm_set1_pd(inner));
        const __m128d outside = _mm_cmpge_pd(d, _mm_set1_pd(r));
        a = _mm_or_pd(_mm_and_pd(full, one), _mm_andnot_pd(full, _mm_andnot_pd(outside, smooth)));
      }
      _mm_storeu_pd(out + i, _mm_andnot_pd(_mm_cmpgt_pd(d2, _mm_set1_pd(reject)), a));
    }
#endif
    for (; i < count; ++i) {
      const double dx = (first + static_cast<double>(i) + 0.5) - cx;
      double d2;
      if constexpr (elliptic) {
        const double u = cosA * dx + sinDy;
        const double v = (cosDy - sinA * dx) * roundnessFactor;
        d2 = u * u + v * v;
      } else {
        d2 = dx * dx + dy2;
      }
      const double d = std::sqrt(d2);
      double a;
      if constexpr (hardEdge) {
        a = r - d + 0.5;
        a = a > 1 ? 1 : a;
      } else {
        const double t = (d - inner) / edge;
        const double smooth = 1 - t * t * (3 - (t + t));
        a = d <= inner ? 1 : (d >= r ? 0 : smooth);
      }
      out[i] = d2 > reject ? 0 : a;
    }
  }

  // The first pixel from i on whose mask lies below its target, float(coverage x ceiling), or
  // count: blocks of four that all lie at or above theirs are passed over together.
  int firstBelowTarget(const double* coverage, const float* mask, int i, int count) const {
#if defined(__SSE2__)
    const __m128d scale = _mm_set1_pd(ceiling);
    for (; i + 4 <= count; i += 4) {
      const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(coverage + i), scale));
      const __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(coverage + i + 2), scale));
      const __m128 target = _mm_movelh_ps(low, high);
      if (_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(mask + i), target)) != 0) break;
    }
#endif
    for (; i < count; ++i) {
      if (mask[i] < static_cast<float>(coverage[i] * ceiling)) return i;
    }
    return count;
  }

  // The columns [x0, x1) of canvas row y that may lie within the reject distance; a pixel or
  // more wider than the exact set, which the per-pixel test then decides.
  bool columns(std::int64_t y, std::int64_t& x0, std::int64_t& x1) const {
    const double dy = (static_cast<double>(y) + 0.5) - cy;
    const double b = quadB * dy;
    const double c = quadC * dy * dy - (reject * (1 + 1e-9) + 1e-9);
    const double disc = b * b - 4 * quadA * c;
    if (disc < 0) return false;
    const double root = std::sqrt(disc);
    const double lo = (-b - root) / (2 * quadA), hi = (-b + root) / (2 * quadA);
    x0 = std::max(x0, saturatingInt64(std::floor(cx + lo - 0.5)) - 1);
    x1 = std::min(x1, saturatingInt64(std::ceil(cx + hi - 0.5)) + 2);
    return x0 < x1;
  }
};

void BrushStroke::stamp(double cx, double cy, double radius, double hardness, double ceiling,
                        double flow, double angle, double roundness, bool textured) {
  const double r = std::max(radius, 0.5);
  const IRect box =
      IRect{saturatingInt64(std::floor(cx - r - 1)), saturatingInt64(std::floor(cy - r - 1)),
            saturatingInt64(std::ceil(2 * r + 3)), saturatingInt64(std::ceil(2 * r + 3))}
          .intersection(IRect{0, 0, W_, H_});
  if (box.isEmpty() || !(ceiling > 0)) return;

  StampShape shape{};
  shape.cx = cx;
  shape.cy = cy;
  shape.r = r;
  shape.inner = hardness * r;
  shape.reject = (r + 1) * (r + 1);
  shape.hard = hasHardEdge(r, hardness);
  shape.elliptic = roundness < 0.999;
  const double radians = angle * std::numbers::pi / 180;
  shape.cosA = std::cos(radians);
  shape.sinA = std::sin(radians);
  shape.roundnessFactor = 1 / std::max(roundness, 0.05);
  if (shape.elliptic) {
    const double f2 = shape.roundnessFactor * shape.roundnessFactor;
    const double c = shape.cosA, s = shape.sinA;
    shape.quadA = c * c + f2 * s * s;
    shape.quadB = 2 * c * s * (1 - f2);
    shape.quadC = s * s + f2 * c * c;
  } else {
    shape.quadA = 1;
    shape.quadB = 0;
    shape.quadC = 1;
  }
  shape.ceiling = ceiling;
  shape.flow = static_cast<float>(flow);
  shape.textured = textured;
  shape.texture = static_cast<float>(brush_.texture);
  shape.textureScale = brush_.textureScale;
  shape.paint[0] = cr_;
  shape.paint[1] = cg_;
  shape.paint[2] = cb_;
  for (int k = 0; k < 3; ++k) shape.paint255[k] = 255.0f * shape.paint[k];

  const auto run = [&](auto write) {
    forEachTilePart(layer_->grid(), box, [&](std::size_t, int index, const IRect& part) {
      stampTile<decltype(write)::value>(shape, index, part);
    });
  };
  if (brush_.kind == BrushKind::erase) {
    run(std::integral_constant<StampWrite, StampWrite::erase>{});
  } else if (layer_->alphaLocked) {
    run(std::integral_constant<StampWrite, StampWrite::paintKeepingAlpha>{});
  } else {
    run(std::integral_constant<StampWrite, StampWrite::paint>{});
  }

  dirty_ = dirty_.unionWith(box);
  document_.markDirty(box);
}

template <BrushStroke::StampWrite write>
void BrushStroke::stampTile(const StampShape& s, int index, const IRect& part) {
  std::unique_ptr<float[]>& slot = masks_[static_cast<std::size_t>(index)];
  if (!slot) {
    slot.reset(new float[kTilePixels]());
    before_[static_cast<std::size_t>(index)] = layer_->tiles()[static_cast<std::size_t>(index)];
  }
  float* mask = slot.get();
  const Tile* before = before_[static_cast<std::size_t>(index)].get();
  Tile& tile = layer_->writableTile(index);
  const IRect origin = layer_->grid().rect(index);
  double coverage[kTileSize];

  for (std::int64_t y = part.y; y < part.maxY(); ++y) {
    std::int64_t x0 = part.x, x1 = part.maxX();
    const std::uint8_t* selection = nullptr;
    if (!selectionSpan(y, x1, selection) || !s.columns(y, x0, x1)) continue;
    const int ty = static_cast<int>(y - origin.y);
    float* maskRow = mask + static_cast<std::size_t>(ty) * kTileSize;
    std::uint8_t* dst = tile.row(ty);
    const std::uint8_t* src = before ? before->row(ty) : kTransparentRow;
    const float* grainRow =
        s.textured ? grain_.data() + static_cast<std::size_t>(
                                         static_cast<int>(static_cast<double>(y) / s.textureScale) &
                                         (PaperGrain::size - 1)) *
                                         PaperGrain::size
                   : nullptr;
    const double dy = (static_cast<double>(y) + 0.5) - s.cy;
    const int count = static_cast<int>(x1 - x0);
    if (s.elliptic) {
      s.hard ? s.rowCoverage<true, true>(dy, x0, count, coverage)
             : s.rowCoverage<true, false>(dy, x0, count, coverage);
    } else {
      s.hard ? s.rowCoverage<false, true>(dy, x0, count, coverage)
             : s.rowCoverage<false, false>(dy, x0, count, coverage);
    }

    // Without grain or a selection a pixel is written only where its mask lies below
    // coverage x ceiling (uncovered pixels have a target of 0 or less, or NaN, and the mask is
    // never below 0). Most pixels of a dab have reached that already from the dabs before it,
    // so from a pixel that is passed over the run of those after it is passed over in lanes.
    const bool plain = grainRow == nullptr && selection == nullptr;
    const float* maskAt = maskRow + (x0 - origin.x);
    const auto passOver = [&](int& i) {
      if (plain) i = s.firstBelowTarget(coverage, maskAt, i + 1, count) - 1;
    };
    for (int i = 0; i < count; ++i) {
      double a = coverage[i];
      if (!(a > 0)) {
        passOver(i);
        continue;
      }
      const std::int64_t x = x0 + i;
      if (grainRow) {
        const float g = grainRow[static_cast<int>(static_cast<double>(x) / s.textureScale) &
                                 (PaperGrain::size - 1)];
        a *= static_cast<double>(1.0f - (1.0f - g) * s.texture);
        if (a <= 0) continue;
      }
      if (selection) {
        a *= static_cast<double>(selection[x]) / 255.0;
        if (a <= 0) continue;
      }
      const float target = static_cast<float>(a * s.ceiling);
      const int tx = static_cast<int>(x - origin.x);
      const float m = maskRow[tx];
      if (m >= target) {
        passOver(i);
        continue;
      }
      const float covered = m + (target - m) * s.flow;
      maskRow[tx] = covered;

      const std::uint8_t* o = src + tx * 4;
      std::uint8_t* out = dst + tx * 4;
      if constexpr (write == StampWrite::erase) {
        const float keep = 1.0f - covered;
        for (int k = 0; k < 4; ++k) out[k] = truncatedByte(static_cast<float>(o[k]) * keep + 0.5f);
      } else if constexpr (write == StampWrite::paintKeepingAlpha) {
        if (o[3] == 0) continue;
        const float oA = o[3];
        for (int k = 0; k < 3; ++k) {
          const float oC = o[k];
          out[k] = truncatedByte(std::min(oC + (s.paint[k] * oA - oC) * covered, oA) + 0.5f);
        }
        out[3] = o[3];
      } else {
        const float keep = 1.0f - covered;
        const float alpha = static_cast<float>(o[3]) * keep + 255.0f * covered;
        for (int k = 0; k < 3; ++k) {
          const float colour = static_cast<float>(o[k]) * keep + s.paint255[k] * covered;
          out[k] = truncatedByte(std::min(colour, alpha) + 0.5f);
        }
        out[3] = truncatedByte(std::min(alpha + 0.5f, 255.0f));
      }
    }
  }
}

}  // namespace lumatel
