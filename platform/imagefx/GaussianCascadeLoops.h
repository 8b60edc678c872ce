// The body of one set of the box cascade's kernels, compiled once per instruction set: the
// including source defines LUMATEL_CASCADE_TABLE (the name of the Kernels it defines) and
// LUMATEL_CASCADE_LEVEL (its simd::Level), includes every other header first, and then this
// one.
#pragma once

#include "platform/imagefx/GaussianCascade.h"

namespace lumatel::cascade {
namespace {

// The cascade works in whole numbers: each box sums its window exactly, and only the final sum
// is scaled back to a byte. A pixel's value then depends on the pixels around it alone, not on
// where a row or column started, so a region cut out with the reach as its margin blurs to the
// same bytes as the whole picture. The sums stay in 32 bits while the largest they can reach
// (255 times the product of the widths so far) fits, and move to 64 (or 128) from there on.

// The columns are summed in strips of 64 bytes: each strip's rows are one cache line apart.
constexpr int kStripBytes = 64;

// One box sum down `width` columns at once (at most kStripBytes) of rows `stride` values
// apart: `in` holds n + 2r rows. Width is the count when it is known at compile time, 0 when it
// is not, so that the common cases keep their sums in registers.
template <int Width, class In, class Out>
void boxColumnsOf(const In* in, int n, int r, int width, int stride, Out* out) {
  if constexpr (Width != 0) width = Width;
  Out sum[kStripBytes];
  for (int l = 0; l < width; ++l) sum[l] = 0;
  for (int k = 0; k <= 2 * r; ++k) {
    const In* row = in + static_cast<std::size_t>(k) * stride;
    for (int l = 0; l < width; ++l) sum[l] += row[l];
  }
  for (int i = 0;; ++i) {
    Out* target = out + static_cast<std::size_t>(i) * stride;
    for (int l = 0; l < width; ++l) target[l] = sum[l];
    if (i + 1 == n) break;
    const In* add = in + static_cast<std::size_t>(i + 2 * r + 1) * stride;
    const In* remove = in + static_cast<std::size_t>(i) * stride;
    for (int l = 0; l < width; ++l) sum[l] += add[l] - remove[l];
  }
}

template <class In, class Out>
void boxColumns(const In* in, int n, int r, int lanes, Out* out) {
  if (lanes == kStripBytes) return boxColumnsOf<kStripBytes>(in, n, r, lanes, lanes, out);
  boxColumnsOf<0>(in, n, r, lanes, lanes, out);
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
  // True when every sum is below 2^52, so that a 64-bit sum becomes its double by the bits of
  // 2^52 + sum less 2^52: the exact value the conversion gives, in instructions that come in
  // lanes.
  bool belowTwoTo52;
  explicit CascadeScale(const Radii& radii) {
    double product = 1;
    for (const int r : radii) product *= 2 * r + 1;
    inverse = static_cast<Real>(1.0 / product);
    belowTwoTo52 = 255 * product < 0x1p52;
  }
  std::uint8_t operator()(Sum sum) const { return byteOf(static_cast<Real>(sum)); }
  std::uint8_t byteOf(Real sum) const {
    const Real value = sum * inverse + Real(0.5);
    return value >= Real(255) ? 255 : static_cast<std::uint8_t>(value);
  }
};

inline double exactDouble(std::int64_t sum) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(sum) | 0x4330000000000000u) - 0x1p52;
}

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

template <class Sum>
void scaleInto(const Sum* sums, std::size_t count, const Radii& radii, std::uint8_t* target) {
  const CascadeScale<Sum> scale(radii);
  if constexpr (std::is_same_v<Sum, std::int64_t>) {
    if (scale.belowTwoTo52) {
      for (std::size_t i = 0; i < count; ++i) target[i] = scale.byteOf(exactDouble(sums[i]));
      return;
    }
  }
  for (std::size_t i = 0; i < count; ++i) target[i] = scale(sums[i]);
}

// Rows of `width` pixels, `rowSize` bytes apart, laid side by side as the lanes of a group:
// value x of row k at x × rows × C + k × C + c.
template <int C>
void layColumns(const std::uint8_t* rows, std::size_t rowSize, int count, int width,
                std::int32_t* values) {
  const int lanes = count * C;
  for (int x = 0; x < width; ++x) {
    std::int32_t* column = values + static_cast<std::size_t>(x) * lanes;
    const std::uint8_t* source = rows + static_cast<std::size_t>(x) * C;
    for (int k = 0; k < count; ++k) {
      for (int c = 0; c < C; ++c) column[k * C + c] = source[k * rowSize + c];
    }
  }
}

// The way back: the bytes of a group's lanes written to its rows.
template <int C>
void layRows(const std::uint8_t* lanesIn, int count, int width, std::uint8_t* const* rows) {
  const int lanes = count * C;
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* column = lanesIn + static_cast<std::size_t>(x) * lanes;
    for (int k = 0; k < count; ++k) {
      for (int c = 0; c < C; ++c) rows[k][x * C + c] = column[k * C + c];
    }
  }
}

template <int C, class Wide>
void boxCascade(const FxPlane& in, FxRaster& out, const Radii& radii) {
  const int narrowBoxes = sumsIn32Bits(radii);
  const bool wideResult = narrowBoxes < kCascadeBoxes;
  const int pad = reachFrom(radii, 0);
  const int w = out.width(), h = out.height();
  FxRaster across(out.format(), w, h);

  // The result from `at` on, count values, scaled into bytes.
  const auto finish = [&](const CascadeBuffers<Wide>& buffers, std::size_t at, std::size_t count,
                          std::uint8_t* target) {
    if (wideResult) {
      scaleInto(buffers.wide.data() + at, count, radii, target);
    } else {
      scaleInto(buffers.narrow.data() + at, count, radii, target);
    }
  };

  // Rows go through the boxes a group at a time, laid side by side so that every box runs down
  // the group's lanes as the columns' boxes do: value x of row k at x × lanes + k × C + c. The
  // group's rows are read first and laid out column by column, so that both sides of the
  // exchange stay in the cache, and the same on the way back.
  constexpr int kGroupRows = kStripBytes / C;
  fx::forEachBand(h, 16, [&](int first, int end) {
    thread_local std::vector<std::uint8_t> rowBytes;
    thread_local std::vector<std::uint8_t> laneBytes;
    thread_local CascadeBuffers<Wide> buffers;
    const int paddedWidth = w + 2 * pad;
    const std::size_t rowSize = static_cast<std::size_t>(paddedWidth) * C;
    rowBytes.resize(rowSize * kGroupRows);
    laneBytes.resize(static_cast<std::size_t>(w) * kStripBytes);
    buffers.resize(static_cast<std::size_t>(paddedWidth) * kStripBytes);
    for (int y0 = first; y0 < end; y0 += kGroupRows) {
      const int rows = std::min(kGroupRows, end - y0);
      const int lanes = rows * C;
      for (int k = 0; k < rows; ++k) {
        fx::readRow(in, y0 + k, -pad, paddedWidth, rowBytes.data() + k * rowSize);
      }
      layColumns<C>(rowBytes.data(), rowSize, rows, paddedWidth, buffers.narrow.data());
      runCascade(buffers, narrowBoxes, [&](int k, const auto* from, auto* to) {
        boxColumns(from, w + 2 * reachFrom(radii, k + 1), radii[k], lanes, to);
      });
      finish(buffers, 0, static_cast<std::size_t>(w) * lanes, laneBytes.data());
      std::uint8_t* targets[kGroupRows];
      for (int k = 0; k < rows; ++k) targets[k] = across.row(y0 + k);
      layRows<C>(laneBytes.data(), rows, w, targets);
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
      finish(buffers, static_cast<std::size_t>(y) * lanes, static_cast<std::size_t>(lanes),
             out.row(y) + x0 * C);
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

void grey(const FxPlane& in, FxRaster& out, const Radii& radii) { boxCascade<1>(in, out, radii); }
void rgba(const FxPlane& in, FxRaster& out, const Radii& radii) { boxCascade<4>(in, out, radii); }

}  // namespace

extern const Kernels LUMATEL_CASCADE_TABLE;
const Kernels LUMATEL_CASCADE_TABLE{LUMATEL_CASCADE_LEVEL, &grey, &rgba};

}  // namespace lumatel::cascade
