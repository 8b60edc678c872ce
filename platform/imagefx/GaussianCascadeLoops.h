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

template <class Sum>
void scaleInto(const Sum* sums, std::size_t count, const CascadeScale<Sum>& scale,
               std::uint8_t* target) {
  if constexpr (std::is_same_v<Sum, std::int64_t>) {
    if (scale.belowTwoTo52) {
      for (std::size_t i = 0; i < count; ++i) target[i] = scale.byteOf(exactDouble(sums[i]));
      return;
    }
  }
  for (std::size_t i = 0; i < count; ++i) target[i] = scale(sums[i]);
}

// The six boxes run one after another down `lanes` values at each position, all at once, as
// the positions arrive: each box keeps the last 2r + 1 values it was given and their running
// sum, so that every value passes through all the boxes while it is in the cache. The sums are
// 32-bit through the first `narrow` boxes and Wide from there on; each output position of the
// last box goes to sink(sums) in order, as 32-bit sums when every box was narrow.
template <class Wide, int Lanes = 0>
class StreamingCascade {
 public:
  StreamingCascade(const Radii& radii, int narrowBoxes, int lanes)
      : narrow_(narrowBoxes), lanes_(Lanes != 0 ? Lanes : lanes) {
    for (int k = 0; k < kCascadeBoxes; ++k) {
      Box& box = boxes_[static_cast<std::size_t>(k)];
      box.width = 2 * radii[static_cast<std::size_t>(k)] + 1;
      const std::size_t ring = static_cast<std::size_t>(box.width) * lanes;
      if (k <= narrowBoxes) {
        box.narrowRing.assign(ring, 0);
      } else {
        box.wideRing.assign(ring, 0);
      }
      if (k < narrowBoxes) {
        box.narrowSum.assign(static_cast<std::size_t>(lanes), 0);
      } else {
        box.wideSum.assign(static_cast<std::size_t>(lanes), 0);
      }
    }
  }

  template <class Sink>
  void push(const std::int32_t* values, const Sink& sink) {
    pushNarrow(0, values, sink);
  }

 private:
  struct Box {
    int width = 1;
    int count = 0;  // values given so far
    int slot = 0;   // where the next one goes in the ring
    std::vector<std::int32_t> narrowRing, narrowSum;
    std::vector<Wide> wideRing, wideSum;
  };

  // The running sum of the last `width` values after `v`; true once it covers that many. The
  // count of lanes is a constant for full strips, so that the loops unroll. `v` is the box
  // before's sum or the input, never this box's ring or sum.
  template <class In, class Out>
  bool step(Box& box, std::vector<In>& ring, std::vector<Out>& sum, const In* __restrict v) {
    const int lanes = Lanes != 0 ? Lanes : lanes_;
    In* __restrict old = ring.data() + static_cast<std::size_t>(box.slot) * lanes;
    Out* __restrict s = sum.data();
    if (box.count >= box.width) {
      for (int l = 0; l < lanes; ++l) {
        s[l] += static_cast<Out>(v[l]) - static_cast<Out>(old[l]);
        old[l] = v[l];
      }
    } else {
      for (int l = 0; l < lanes; ++l) {
        s[l] += static_cast<Out>(v[l]);
        old[l] = v[l];
      }
    }
    if (++box.slot == box.width) box.slot = 0;
    return ++box.count >= box.width;
  }

  template <class Sink>
  void pushNarrow(int k, const std::int32_t* v, const Sink& sink) {
    Box& box = boxes_[static_cast<std::size_t>(k)];
    if (k < narrow_) {
      if (!step(box, box.narrowRing, box.narrowSum, v)) return;
      if (k + 1 == kCascadeBoxes) return sink(box.narrowSum.data());
      return pushNarrow(k + 1, box.narrowSum.data(), sink);
    }
    if (!step(box, box.narrowRing, box.wideSum, v)) return;
    if (k + 1 == kCascadeBoxes) return sink(box.wideSum.data());
    pushWide(k + 1, box.wideSum.data(), sink);
  }

  template <class Sink>
  void pushWide(int k, const Wide* v, const Sink& sink) {
    Box& box = boxes_[static_cast<std::size_t>(k)];
    if (!step(box, box.wideRing, box.wideSum, v)) return;
    if (k + 1 == kCascadeBoxes) return sink(box.wideSum.data());
    pushWide(k + 1, box.wideSum.data(), sink);
  }

  int narrow_;
  int lanes_;
  std::array<Box, kCascadeBoxes> boxes_;
};

// Calls body(cascade) with a cascade of `lanes` lanes, its count a constant for a full strip.
template <class Wide, class Body>
void withCascade(const Radii& radii, int narrowBoxes, int lanes, const Body& body) {
  if (lanes == kStripBytes) {
    StreamingCascade<Wide, kStripBytes> cascade(radii, narrowBoxes, lanes);
    return body(cascade);
  }
  StreamingCascade<Wide> cascade(radii, narrowBoxes, lanes);
  body(cascade);
}

// Pixels of C bytes exchanged between rows and columns: pixel (r, c) of a block of `rows` x
// `cols` at source + r × sourceStride + c × C goes to target + c × targetStride + r × C. Whole
// tiles go through vector registers (16 x 16 bytes, or 4 x 4 pixels of RGBA), the rest a pixel
// at a time.
template <int C>
void transposePixels(const std::uint8_t* source, std::size_t sourceStride, int rows, int cols,
                     std::uint8_t* target, std::size_t targetStride) {
  static_assert(C == 1 || C == 4);
  int tiledRows = 0, tiledCols = 0;
#ifdef __SSE2__
  constexpr int kTile = C == 1 ? 16 : 4;
  tiledRows = rows / kTile * kTile;
  tiledCols = cols / kTile * kTile;
  for (int r0 = 0; r0 < tiledRows; r0 += kTile) {
    for (int c0 = 0; c0 < tiledCols; c0 += kTile) {
      const std::uint8_t* from = source + r0 * sourceStride + c0 * C;
      std::uint8_t* to = target + c0 * targetStride + r0 * C;
      __m128i v[kTile];
      for (int i = 0; i < kTile; ++i) {
        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * sourceStride));
      }
      if constexpr (C == 1) {
        // Each round interleaves register i with register i + 8, which turns the bits of
        // (register, byte) by one place: four rounds exchange them.
        for (int round = 0; round < 4; ++round) {
          __m128i t[16];
          for (int i = 0; i < 8; ++i) {
            t[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
            t[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
          }
          for (int i = 0; i < 16; ++i) v[i] = t[i];
        }
      } else {
        const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]), t1 = _mm_unpacklo_epi32(v[2], v[3]);
        const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]), t3 = _mm_unpackhi_epi32(v[2], v[3]);
        v[0] = _mm_unpacklo_epi64(t0, t1);
        v[1] = _mm_unpackhi_epi64(t0, t1);
        v[2] = _mm_unpacklo_epi64(t2, t3);
        v[3] = _mm_unpackhi_epi64(t2, t3);
      }
      for (int i = 0; i < kTile; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * targetStride), v[i]);
      }
    }
  }
#endif
  const auto one = [&](int r, int c) {
    std::memcpy(target + c * targetStride + r * C, source + r * sourceStride + c * C, C);
  };
  for (int r = 0; r < tiledRows; ++r) {
    for (int c = tiledCols; c < cols; ++c) one(r, c);
  }
  for (int r = tiledRows; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) one(r, c);
  }
}

template <int C, class Wide>
void boxCascade(const FxPlane& in, FxRaster& out, const Radii& radii) {
  const int narrowBoxes = sumsIn32Bits(radii);
  const int pad = reachFrom(radii, 0);
  const int w = out.width(), h = out.height();
  // The rows between the passes start on cache lines, so that each strip of the second pass
  // reads one line per row rather than two.
  const std::size_t acrossStride =
      (static_cast<std::size_t>(w) * C + kStripBytes - 1) / kStripBytes * kStripBytes;
  // A row more than the picture's, for the start's alignment.
  FxRaster acrossRaster(out.format(), static_cast<int>(acrossStride / C), h + 1);
  std::uint8_t* const acrossFirst =
      acrossRaster.data() + (-reinterpret_cast<std::uintptr_t>(acrossRaster.data()) % kStripBytes);
  const auto acrossRow = [&](int y) {
    return acrossFirst + static_cast<std::size_t>(y) * acrossStride;
  };
  const CascadeScale<std::int32_t> narrowScale(radii);
  const CascadeScale<Wide> wideScale(radii);
  // The last box's sums at one position scaled into `lanes` bytes.
  const auto scaled = [&](const auto* sums, int lanes, std::uint8_t* target) {
    if constexpr (std::is_same_v<std::decay_t<decltype(*sums)>, std::int32_t>) {
      scaleInto(sums, static_cast<std::size_t>(lanes), narrowScale, target);
    } else {
      scaleInto(sums, static_cast<std::size_t>(lanes), wideScale, target);
    }
  };

  // Rows go through the boxes a group at a time, laid side by side so that the boxes run down
  // the group's lanes as they run down the columns: value x of row k at x × lanes + k × C + c.
  // The group's rows are read first and exchanged into lanes a chunk of positions at a time,
  // and the sums' bytes go back to the rows the same way, so that both sides stay in the cache.
  constexpr int kGroupRows = kStripBytes / C;
  constexpr int kChunk = 64;  // positions per exchange
  fx::forEachBand(h, 16, [&](int first, int end) {
    thread_local std::vector<std::uint8_t> rowBytes;
    const int paddedWidth = w + 2 * pad;
    const std::size_t rowSize = static_cast<std::size_t>(paddedWidth) * C;
    rowBytes.resize(rowSize * kGroupRows);
    alignas(64) std::uint8_t chunkIn[kChunk * kStripBytes];
    alignas(64) std::uint8_t chunkOut[kChunk * kStripBytes];
    alignas(64) std::int32_t values[kStripBytes];
    for (int y0 = first; y0 < end; y0 += kGroupRows) {
      const int rows = std::min(kGroupRows, end - y0);
      const int lanes = rows * C;
      for (int k = 0; k < rows; ++k) {
        fx::readRow(in, y0 + k, -pad, paddedWidth, rowBytes.data() + k * rowSize);
      }
      int written = 0, pending = 0;
      const auto flush = [&] {
        transposePixels<C>(chunkOut, static_cast<std::size_t>(lanes), pending, rows,
                           acrossRow(y0) + static_cast<std::size_t>(written) * C, acrossStride);
        written += pending;
        pending = 0;
      };
      withCascade<Wide>(radii, narrowBoxes, lanes, [&](auto& cascade) {
        const auto sink = [&](const auto* sums) {
          scaled(sums, lanes, chunkOut + pending * lanes);
          if (++pending == kChunk) flush();
        };
        for (int x0 = 0; x0 < paddedWidth; x0 += kChunk) {
          const int count = std::min(kChunk, paddedWidth - x0);
          transposePixels<C>(rowBytes.data() + static_cast<std::size_t>(x0) * C, rowSize, rows,
                             count, chunkIn, static_cast<std::size_t>(lanes));
          for (int i = 0; i < count; ++i) {
            const std::uint8_t* position = chunkIn + i * lanes;
            for (int l = 0; l < lanes; ++l) values[l] = position[l];
            cascade.push(values, sink);
          }
        }
      });
      if (pending > 0) flush();
    }
  });

  constexpr int kStripPixels = kStripBytes / C;
  const int strips = (w + kStripPixels - 1) / kStripPixels;
  const bool clamp = in.edge == FxEdge::clamp;
  concurrentPerform(static_cast<std::size_t>(strips), [&](std::size_t strip) {
    const int x0 = static_cast<int>(strip) * kStripPixels;
    const int lanes = std::min(kStripPixels, w - x0) * C;
    std::int32_t row[kStripBytes];
    int y = 0;
    const auto sink = [&](const auto* sums) { scaled(sums, lanes, out.row(y++) + x0 * C); };
    withCascade<Wide>(radii, narrowBoxes, lanes, [&](auto& cascade) {
      for (int r = -pad; r < h + pad; ++r) {
        // The strip's bytes lie a row apart: the line some rows ahead is fetched meanwhile.
        constexpr int kAhead = 16;
        if (r + kAhead >= 0 && r + kAhead < h) {
          __builtin_prefetch(acrossRow(r + kAhead) + x0 * C, 0, 3);
        }
        // The row the sums reach some rows on, which mostly straddles two lines, for writing.
        const int ahead = r - pad + kAhead;
        if (ahead >= 0 && ahead < h) {
          std::uint8_t* const target = out.row(ahead) + x0 * C;
          __builtin_prefetch(target, 1, 3);
          __builtin_prefetch(target + lanes - 1, 1, 3);
        }
        if (!clamp && (r < 0 || r >= h)) {
          std::fill(row, row + lanes, 0);
        } else {
          const std::uint8_t* source = acrossRow(std::clamp(r, 0, h - 1)) + x0 * C;
          for (int l = 0; l < lanes; ++l) row[l] = source[l];
        }
        cascade.push(row, sink);
      }
    });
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
