#include "platform/imagefx/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/FxKernels.h"
#include "platform/imagefx/OpenCvKernels.h"

namespace lumatel {
namespace {

using Radii = std::array<int, kCascadeBoxes>;

// Up to this deviation OpenCV's exact kernel (6 sigma + 1 taps) is fast enough.
constexpr double kDirectSigmaLimit = kDirectGaussianSigmaLimit;

// The radii of the cascade's box means whose combined variance comes closest to sigma^2: widths
// of two neighbouring odd sizes, as many of the smaller as keeps the variance nearest.
Radii cascadeRadii(double sigma) {
  constexpr int n = kCascadeBoxes;
  const double variance = sigma * sigma;
  const double ideal = std::sqrt(12.0 * variance / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const double smaller = std::round(
      (12.0 * variance - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0));
  const int m = static_cast<int>(std::clamp(smaller, 0.0, static_cast<double>(n)));
  Radii radii{};
  for (int i = 0; i < n; ++i) radii[i] = ((i < m ? lower : lower + 2) - 1) / 2;
  return radii;
}

// The cascade works in whole numbers: each box sums its window exactly, and only the final sum
// is scaled back to a byte. A pixel's value then depends on the pixels around it alone, not on
// where a row or column started, so a region cut out with the reach as its margin blurs to the
// same bytes as the whole picture. The sums stay in 32 bits while the largest they can reach
// (255 times the product of the widths so far) fits, and move to 64 (or 128) from there on.

// One box sum along a run of interleaved pixels: `in` holds n + 2r pixels, `out` gets n.
template <int C, class In, class Out>
void boxRun(const In* in, int n, int r, Out* out) {
  Out sum[C] = {};
  for (int k = 0; k <= 2 * r; ++k) {
    for (int c = 0; c < C; ++c) sum[c] += in[k * C + c];
  }
  for (int i = 0;; ++i) {
    for (int c = 0; c < C; ++c) out[i * C + c] = sum[c];
    if (i + 1 == n) break;
    for (int c = 0; c < C; ++c) sum[c] += in[(i + 2 * r + 1) * C + c] - in[i * C + c];
  }
}

// The columns are summed in strips of 64 bytes: each strip's rows are one cache line apart.
constexpr int kStripBytes = 64;

// One box sum down `lanes` columns at once (at most kStripBytes): `in` holds n + 2r rows of
// lanes values.
template <class In, class Out>
void boxColumns(const In* in, int n, int r, int lanes, Out* out) {
  Out sum[kStripBytes];
  for (int l = 0; l < lanes; ++l) sum[l] = 0;
  for (int k = 0; k <= 2 * r; ++k) {
    const In* row = in + static_cast<std::size_t>(k) * lanes;
    for (int l = 0; l < lanes; ++l) sum[l] += row[l];
  }
  for (int i = 0;; ++i) {
    Out* target = out + static_cast<std::size_t>(i) * lanes;
    for (int l = 0; l < lanes; ++l) target[l] = sum[l];
    if (i + 1 == n) break;
    const In* add = in + static_cast<std::size_t>(i + 2 * r + 1) * lanes;
    const In* remove = in + static_cast<std::size_t>(i) * lanes;
    for (int l = 0; l < lanes; ++l) sum[l] += add[l] - remove[l];
  }
}

// How many of the cascade's sums fit 32 bits: the first k do while 255 times the product of
// their widths does.
int sumsIn32Bits(const Radii& radii) {
  double largest = 255;
  int k = 0;
  for (const int r : radii) {
    largest *= 2 * r + 1;
    if (largest > static_cast<double>(std::numeric_limits<std::int32_t>::max())) break;
    ++k;
  }
  return k;
}

// The final sums of one box cascade scaled back to bytes, rounded to nearest: in floats while
// the sums fit 32 bits, in doubles beyond.
template <class Sum>
struct CascadeScale {
  using Real = std::conditional_t<std::is_same_v<Sum, std::int32_t>, float, double>;
  static_assert(std::is_same_v<Sum, std::int32_t> || sizeof(Sum) >= 8);
  Real inverse;
  explicit CascadeScale(const Radii& radii) {
    double product = 1;
    for (const int r : radii) product *= 2 * r + 1;
    inverse = static_cast<Real>(1.0 / product);
  }
  std::uint8_t operator()(Sum sum) const {
    const Real value = static_cast<Real>(sum) * inverse + Real(0.5);
    return value >= Real(255) ? 255 : static_cast<std::uint8_t>(value);
  }
};

// The sums of a line (or a strip of columns) through every box of the cascade, in 32 bits while
// they fit and in 64 from there: `narrow` holds the values on entry, and the result is in
// `narrow` when every sum fitted 32 bits, in `wide` otherwise. `box(k, in, out)` runs box k.
template <class Wide>
struct CascadeBuffers {
  std::vector<std::int32_t> narrow, narrowSpare;
  std::vector<Wide> wide, wideSpare;
  void resize(std::size_t size) {
    narrow.resize(size);
    narrowSpare.resize(size);
    wide.resize(size);
    wideSpare.resize(size);
  }
};

template <class Wide, class Box>
void runCascade(CascadeBuffers<Wide>& buffers, int narrowBoxes, const Box& box) {
  for (int k = 0; k < kCascadeBoxes; ++k) {
    if (k + 1 <= narrowBoxes) {
      box(k, buffers.narrow.data(), buffers.narrowSpare.data());
      buffers.narrow.swap(buffers.narrowSpare);
    } else if (k == narrowBoxes) {
      box(k, buffers.narrow.data(), buffers.wide.data());
    } else {
      box(k, buffers.wide.data(), buffers.wideSpare.data());
      buffers.wide.swap(buffers.wideSpare);
    }
  }
}

// The radii's sum from box k on: how far a line's values reach past its output before box k.
int reachFrom(const Radii& radii, int k) {
  int reach = 0;
  for (int j = k; j < kCascadeBoxes; ++j) reach += radii[j];
  return reach;
}

template <class Sum>
void scaleInto(const Sum* sums, int count, const Radii& radii, std::uint8_t* target) {
  const CascadeScale<Sum> scale(radii);
  for (int i = 0; i < count; ++i) target[i] = scale(sums[i]);
}

template <int C, class Wide>
void boxCascade(const FxPlane& in, FxRaster& out, const Radii& radii) {
  const int narrowBoxes = sumsIn32Bits(radii);
  const bool wideResult = narrowBoxes < kCascadeBoxes;
  const int pad = reachFrom(radii, 0);
  const int w = out.width(), h = out.height();
  FxRaster across(out.format(), w, h);

  // The result from `at` on, count values, scaled into bytes.
  const auto finish = [&](const CascadeBuffers<Wide>& buffers, std::size_t at, int count,
                          std::uint8_t* target) {
    if (wideResult) {
      scaleInto(buffers.wide.data() + at, count, radii, target);
    } else {
      scaleInto(buffers.narrow.data() + at, count, radii, target);
    }
  };

  fx::forEachBand(h, 16, [&](int first, int end) {
    thread_local std::vector<std::uint8_t> bytes;
    thread_local CascadeBuffers<Wide> buffers;
    const std::size_t padded = static_cast<std::size_t>(w + 2 * pad) * C;
    bytes.resize(padded);
    buffers.resize(padded);
    for (int y = first; y < end; ++y) {
      fx::readRow(in, y, -pad, w + 2 * pad, bytes.data());
      for (std::size_t i = 0; i < padded; ++i) buffers.narrow[i] = bytes[i];
      runCascade(buffers, narrowBoxes, [&](int k, const auto* from, auto* to) {
        boxRun<C>(from, w + 2 * reachFrom(radii, k + 1), radii[k], to);
      });
      finish(buffers, 0, w * C, across.row(y));
    }
  });

  constexpr int kStripPixels = kStripBytes / C;
  const int strips = (w + kStripPixels - 1) / kStripPixels;
  const bool clamp = in.edge == FxEdge::clamp;
  concurrentPerform(static_cast<std::size_t>(strips), [&](std::size_t strip) {
    const int x0 = static_cast<int>(strip) * kStripPixels;
    const int lanes = std::min(kStripPixels, w - x0) * C;
    const int rows = h + 2 * pad;
    thread_local CascadeBuffers<Wide> buffers;
    buffers.resize(static_cast<std::size_t>(rows) * lanes);
    for (int r = 0; r < rows; ++r) {
      const int y = r - pad;
      std::int32_t* target = buffers.narrow.data() + static_cast<std::size_t>(r) * lanes;
      if (!clamp && (y < 0 || y >= h)) {
        std::fill(target, target + lanes, 0);
        continue;
      }
      const std::uint8_t* source = across.row(std::clamp(y, 0, h - 1)) + x0 * C;
      for (int l = 0; l < lanes; ++l) target[l] = source[l];
    }
    runCascade(buffers, narrowBoxes, [&](int k, const auto* from, auto* to) {
      boxColumns(from, h + 2 * reachFrom(radii, k + 1), radii[k], lanes, to);
    });
    for (int y = 0; y < h; ++y) {
      finish(buffers, static_cast<std::size_t>(y) * lanes, lanes, out.row(y) + x0 * C);
    }
  });
}

// The whole cascade in 64-bit sums where they fit, and in 128 bits for the largest deviations
// (beyond about 400 pixels with six boxes).
template <int C>
void boxCascade(const FxPlane& in, FxRaster& out, const Radii& radii) {
  double largest = 255;
  for (const int r : radii) largest *= 2 * r + 1;
  if (largest <= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    boxCascade<C, std::int64_t>(in, out, radii);
  } else {
    boxCascade<C, __int128>(in, out, radii);
  }
}

}  // namespace

Radii gaussianCascadeRadii(double sigma) { return cascadeRadii(sigma); }

int gaussianBlurReach(double sigma) {
  sigma = fx::saneValue(sigma, 0, kMaxGaussianSigma, 0);
  if (sigma <= 0) return 0;
  if (sigma <= kDirectSigmaLimit) return fx::openCvGaussianRadius(sigma);
  return reachFrom(cascadeRadii(sigma), 0);
}

FxImage gaussianBlur(const FxImage& image, double sigma) {
  const FxPlane in = image.plane();
  sigma = fx::saneValue(sigma, 0, kMaxGaussianSigma, 0);
  if (sigma <= 0) return fx::copyOf(in);
  return fx::deferredOutput(in, [sigma](const FxPlane& in, FxRaster& out) {
    if (out.width() == 0 || out.height() == 0) return;
    if (sigma <= kDirectSigmaLimit) {
      fx::openCvGaussian(in, out, sigma);
    } else if (out.format() == FxFormat::rgba8) {
      boxCascade<4>(in, out, cascadeRadii(sigma));
    } else {
      boxCascade<1>(in, out, cascadeRadii(sigma));
    }
  });
}

}  // namespace lumatel
