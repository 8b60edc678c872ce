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

// Up to this deviation OpenCV's exact kernel (6 sigma + 1 taps) is fast enough; beyond it a
// cascade of three box means, whose cost does not depend on sigma, stands in for it.
constexpr double kDirectSigmaLimit = 12;

// The radii of three box means whose combined variance comes closest to sigma^2: widths of
// two neighbouring odd sizes, as many of the smaller as keeps the variance nearest.
std::array<int, 3> cascadeRadii(double sigma) {
  constexpr int n = 3;
  const double variance = sigma * sigma;
  const double ideal = std::sqrt(12.0 * variance / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const double smaller = std::round(
      (12.0 * variance - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0));
  const int m = static_cast<int>(std::clamp(smaller, 0.0, static_cast<double>(n)));
  std::array<int, 3> radii{};
  for (int i = 0; i < n; ++i) radii[i] = ((i < m ? lower : lower + 2) - 1) / 2;
  return radii;
}

// The cascade works in whole numbers: each box sums its window exactly, and only the final sum
// is scaled back to a byte. A pixel's value then depends on the pixels around it alone, not on
// where a row or column started, so a region cut out with the reach as its margin blurs to the
// same bytes as the whole picture. The first two sums fit 32 bits for every sigma up to
// kMaxGaussianSigma (255 x 2001 x 2001); the third does up to a sigma of about 100, beyond
// which it is kept in 64.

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

// One box sum down `lanes` columns at once: `in` holds n + 2r rows of lanes values.
template <class In, class Out>
void boxColumns(const In* in, int n, int r, int lanes, Out* out, Out* sum) {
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

// The three sums of one box cascade scaled back to bytes, rounded to nearest: in floats while
// the sums fit 32 bits, in doubles beyond.
template <class Sum>
struct CascadeScale {
  using Real = std::conditional_t<std::is_same_v<Sum, std::int32_t>, float, double>;
  Real inverse;
  explicit CascadeScale(const std::array<int, 3>& radii)
      : inverse(static_cast<Real>(1.0 / (static_cast<double>(2 * radii[0] + 1) *
                                         (2 * radii[1] + 1) * (2 * radii[2] + 1)))) {}
  std::uint8_t operator()(Sum sum) const {
    const Real value = static_cast<Real>(sum) * inverse + Real(0.5);
    return value >= Real(255) ? 255 : static_cast<std::uint8_t>(value);
  }
};

// Whether the third sum of the cascade always fits 32 bits.
bool fitsInt32(const std::array<int, 3>& radii) {
  const double largest =
      255.0 * (2 * radii[0] + 1) * (2 * radii[1] + 1) * static_cast<double>(2 * radii[2] + 1);
  return largest <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

template <int C, class Sum>
void boxCascade(const FxPlane& in, FxRaster& out, const std::array<int, 3>& radii) {
  const CascadeScale<Sum> scale(radii);
  const int pad = radii[0] + radii[1] + radii[2];
  const int w = out.width(), h = out.height();
  FxRaster across(out.format(), w, h);

  fx::forEachBand(h, 16, [&](int first, int end) {
    thread_local std::vector<std::uint8_t> bytes;
    thread_local std::vector<std::int32_t> a, b;
    thread_local std::vector<Sum> sums;
    const std::size_t padded = static_cast<std::size_t>(w + 2 * pad) * C;
    bytes.resize(padded);
    a.resize(padded);
    b.resize(padded);
    sums.resize(static_cast<std::size_t>(w) * C);
    for (int y = first; y < end; ++y) {
      fx::readRow(in, y, -pad, w + 2 * pad, bytes.data());
      for (std::size_t i = 0; i < padded; ++i) a[i] = bytes[i];
      const int n1 = w + 2 * (radii[1] + radii[2]);
      boxRun<C>(a.data(), n1, radii[0], b.data());
      boxRun<C>(b.data(), w + 2 * radii[2], radii[1], a.data());
      boxRun<C>(a.data(), w, radii[2], sums.data());
      std::uint8_t* target = across.row(y);
      for (int i = 0; i < w * C; ++i) target[i] = scale(sums[i]);
    }
  });

  // Columns in strips of 64 bytes: each strip's rows are one cache line apart.
  constexpr int kStripPixels = 64 / C;
  const int strips = (w + kStripPixels - 1) / kStripPixels;
  const bool clamp = in.edge == FxEdge::clamp;
  concurrentPerform(static_cast<std::size_t>(strips), [&](std::size_t strip) {
    const int x0 = static_cast<int>(strip) * kStripPixels;
    const int lanes = std::min(kStripPixels, w - x0) * C;
    const int rows = h + 2 * pad;
    thread_local std::vector<std::int32_t> a, b, sum;
    thread_local std::vector<Sum> sums, last;
    a.resize(static_cast<std::size_t>(rows) * lanes);
    b.resize(static_cast<std::size_t>(rows) * lanes);
    sum.resize(static_cast<std::size_t>(lanes));
    sums.resize(static_cast<std::size_t>(h) * lanes);
    last.resize(static_cast<std::size_t>(lanes));
    for (int r = 0; r < rows; ++r) {
      const int y = r - pad;
      std::int32_t* target = a.data() + static_cast<std::size_t>(r) * lanes;
      if (!clamp && (y < 0 || y >= h)) {
        std::fill(target, target + lanes, 0);
        continue;
      }
      const std::uint8_t* source = across.row(std::clamp(y, 0, h - 1)) + x0 * C;
      for (int l = 0; l < lanes; ++l) target[l] = source[l];
    }
    boxColumns(a.data(), h + 2 * (radii[1] + radii[2]), radii[0], lanes, b.data(), sum.data());
    boxColumns(b.data(), h + 2 * radii[2], radii[1], lanes, a.data(), sum.data());
    boxColumns(a.data(), h, radii[2], lanes, sums.data(), last.data());
    for (int y = 0; y < h; ++y) {
      const Sum* source = sums.data() + static_cast<std::size_t>(y) * lanes;
      std::uint8_t* target = out.row(y) + x0 * C;
      for (int l = 0; l < lanes; ++l) target[l] = scale(source[l]);
    }
  });
}

template <int C>
void boxCascade(const FxPlane& in, FxRaster& out, double sigma) {
  const std::array<int, 3> radii = cascadeRadii(sigma);
  if (fitsInt32(radii)) {
    boxCascade<C, std::int32_t>(in, out, radii);
  } else {
    boxCascade<C, std::int64_t>(in, out, radii);
  }
}

}  // namespace

int gaussianBlurReach(double sigma) {
  sigma = fx::saneValue(sigma, 0, kMaxGaussianSigma, 0);
  if (sigma <= 0) return 0;
  if (sigma <= kDirectSigmaLimit) return fx::openCvGaussianRadius(sigma);
  const std::array<int, 3> radii = cascadeRadii(sigma);
  return radii[0] + radii[1] + radii[2];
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
      boxCascade<4>(in, out, sigma);
    } else {
      boxCascade<1>(in, out, sigma);
    }
  });
}

}  // namespace lumatel
