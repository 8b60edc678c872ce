// The magic wand: the pixels within a tolerance of a clicked pixel's straight colour and alpha,
// over the whole picture or the region 4-connected to the click.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/StraightColor.h"
#include "engine/paint/CoverageMask.h"
#include "engine/tools/MaskPass.h"
#include "engine/tools/SelectionTools.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/imagefx/GaussianBlur.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumatel::SelectionTools {
namespace {

constexpr std::uint8_t kSelected = 255;
constexpr double kAntialiasSigma = 0.7;

std::uint8_t distance(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(a > b ? a - b : b - a);
}

// Tells which pixels match the seed: the largest of the differences of r, g, b and a from the
// seed's is at most the tolerance. With kStraight false the pixels are premultiplied and each
// one is un-premultiplied as it is read (opaque pixels are their own straight colour), so the
// wand of a single click reads only the pixels it reaches; with kStraight true they were
// un-premultiplied beforehand.
template <bool kStraight>
class Matcher {
 public:
  Matcher(const std::uint8_t* pixels, int width, const RGBA8& seed, std::uint8_t tolerance)
      : pixels_(pixels), width_(width), seed_(seed), tolerance_(tolerance) {
#if defined(__SSE2__)
    std::uint32_t packed;
    std::memcpy(&packed, seed.data(), 4);
    seedLanes_ = _mm_set1_epi32(static_cast<int>(packed));
    toleranceLanes_ = _mm_set1_epi8(static_cast<char>(tolerance));
#endif
  }

  const std::uint8_t* row(int y) const {
    return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
  }

  bool matches(const std::uint8_t* p) const {
    RGBA8 c{p[0], p[1], p[2], p[3]};
    if (!kStraight && c[3] != 255) c = straightColor(c);
    const std::uint8_t d = std::max(std::max(distance(c[0], seed_[0]), distance(c[1], seed_[1])),
                                    std::max(distance(c[2], seed_[2]), distance(c[3], seed_[3])));
    return d <= tolerance_;
  }

  // Bit k set when pixel k of the four at p matches.
  unsigned matchFour(const std::uint8_t* p) const {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned bits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(withinLanes(v))));
    if constexpr (!kStraight) {
      if (const unsigned translucent = translucentFour(v)) {
        for (unsigned k = 0; k < 4; ++k) {
          if (translucent >> k & 1u) {
            bits = (bits & ~(1u << k)) | (static_cast<unsigned>(matches(p + 4 * k)) << k);
          }
        }
      }
    }
    return bits;
#else
    unsigned bits = 0;
    for (unsigned k = 0; k < 4; ++k) bits |= static_cast<unsigned>(matches(p + 4 * k)) << k;
    return bits;
#endif
  }

  // out[k] = 255 where pixel k of the sixteen at p matches, 0 elsewhere.
  void markSixteen(const std::uint8_t* p, std::uint8_t* out) const {
#if defined(__SSE2__)
    __m128i lanes[4];
    unsigned translucent = 0;
    for (int g = 0; g < 4; ++g) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g));
      lanes[g] = withinLanes(v);
      if constexpr (!kStraight) translucent |= translucentFour(v) << (4 * g);
    }
    // Lanes of 32 ones or zeros narrow to bytes of 255 or 0.
    const __m128i bytes =
        _mm_packs_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    for (; translucent != 0; translucent &= translucent - 1) {
      const int k = std::countr_zero(translucent);
      out[k] = matches(p + 4 * k) ? kSelected : 0;
    }
#else
    for (int k = 0; k < 16; ++k) out[k] = matches(p + 4 * k) ? kSelected : 0;
#endif
  }

 private:
#if defined(__SSE2__)
  // 32 ones in the lane of each of the four pixels whose bytes all lie within the tolerance of
  // the seed's; for premultiplied pixels this is their straight colour only where opaque.
  __m128i withinLanes(__m128i v) const {
    const __m128i d = _mm_or_si128(_mm_subs_epu8(v, seedLanes_), _mm_subs_epu8(seedLanes_, v));
    const __m128i within = _mm_cmpeq_epi8(_mm_subs_epu8(d, toleranceLanes_), _mm_setzero_si128());
    return _mm_cmpeq_epi32(within, _mm_set1_epi32(-1));
  }

  // Bit k set when pixel k of the four is not opaque.
  static unsigned translucentFour(__m128i v) {
    const unsigned opaque =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))));
    const unsigned alphaBits = ~opaque & 0x8888u;  // bits 3, 7, 11, 15
    return (alphaBits >> 3 & 1u) | (alphaBits >> 6 & 2u) | (alphaBits >> 9 & 4u) |
           (alphaBits >> 12 & 8u);
  }
#endif

  const std::uint8_t* pixels_;
  int width_;
  RGBA8 seed_;
  std::uint8_t tolerance_;
#if defined(__SSE2__)
  __m128i seedLanes_;
  __m128i toleranceLanes_;
#endif
};

// Every matching pixel gets 255, bands of rows in parallel.
template <bool kStraight>
void selectEverywhere(const Matcher<kStraight>& matcher, int width, int height,
                      std::uint8_t* mask) {
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* pixels = matcher.row(y);
      std::uint8_t* out = mask + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      int x = 0;
      for (; x + 16 <= width; x += 16) {
        matcher.markSixteen(pixels + static_cast<std::size_t>(x) * 4, out + x);
      }
      for (; x < width; ++x) {
        out[x] = matcher.matches(pixels + static_cast<std::size_t>(x) * 4) ? kSelected : 0;
      }
    }
  });
}

// Bit k set when byte k of the four at `selected` is 255 (region bytes are 0 or 255).
unsigned selectedFour(const std::uint8_t* selected) {
  std::uint32_t four;
  std::memcpy(&four, selected, 4);
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cvtsi32_si128(static_cast<int>(four)))) & 15u;
#else
  unsigned bits = 0;
  for (int k = 0; k < 4; ++k) bits |= static_cast<unsigned>(selected[k] >> 7) << k;
  return bits;
#endif
}

// The scanline fill of the region 4-connected to the seed. A pixel is open while it matches and
// is not yet selected. Each run of open pixels is selected whole as soon as it is found (widened
// past the ends of the span that found it) and pushed; a popped run looks for open runs in the
// rows above and below it. So every selected pixel is tested once, the stack holds runs, not
// pixels, and the fill never recurses. Pixels are tested 64 at a time where they can.
template <bool kStraight>
class RegionFill {
 public:
  RegionFill(const Matcher<kStraight>& matcher, int width, int height, std::uint8_t* mask)
      : matcher_(matcher), width_(width), height_(height), mask_(mask) {}

  // The seed must match (it matches itself).
  void from(int seedX, int seedY) {
    select(seedY, widenLeft(seedY, seedX), widenRight(seedY, seedX + 1));
    while (!stack_.empty()) {
      const Run run = stack_.back();
      stack_.pop_back();
      if (run.y > 0) selectRunsBeside(run.y - 1, run.left, run.right);
      if (run.y + 1 < height_) selectRunsBeside(run.y + 1, run.left, run.right);
    }
  }

 private:
  struct Run {
    int y, left, right;
  };

  void select(int y, int left, int right) {
    std::memset(regionRow(y) + left, kSelected, static_cast<std::size_t>(right - left));
    stack_.push_back({y, left, right});
  }

  // Selects every run of open pixels of row y that meets [left, right).
  void selectRunsBeside(int y, int left, int right) {
    int start = -1;  // where a run that reaches the end of the last chunk began
    for (int x = left; x < right; x += 64) {
      const int count = std::min(64, right - x);
      std::uint64_t bits = open(y, x, count);
      int i = 0;
      while (i < count) {
        if (start < 0) {
          if (bits == 0) break;
          i = std::countr_zero(bits);
          start = x + i;
        }
        const int run = std::countr_one(bits >> i);  // 0 when a run ended with the last chunk
        i += run;
        if (i == count) break;  // the run may go on in the next chunk
        bits &= ~std::uint64_t{0} << i;
        // Within [left, right) a run ends where a pixel is not open.
        select(y, start == left ? widenLeft(y, start) : start, x + i);
        start = -1;
      }
    }
    if (start >= 0) select(y, start == left ? widenLeft(y, start) : start, widenRight(y, right));
  }

  std::uint8_t* regionRow(int y) const {
    return mask_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  // Bit i set when pixel x + i of row y (count <= 64 pixels) matches and is not yet selected.
  std::uint64_t open(int y, int x, int count) const {
    const std::uint8_t* pixels = matcher_.row(y) + static_cast<std::size_t>(x) * 4;
    const std::uint8_t* selected = regionRow(y) + x;
    std::uint64_t bits = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      // Sixteen pixels at once that are all selected already, as the row a run was found from
      // mostly is.
      if ((i & 15) == 0 && i + 16 <= count) {
        std::uint64_t half[2];
        std::memcpy(half, selected + i, 16);
        if ((half[0] & half[1]) == ~std::uint64_t{0}) {
          i += 12;
          continue;
        }
      }
      bits |=
          static_cast<std::uint64_t>(matcher_.matchFour(pixels + static_cast<std::size_t>(i) * 4) &
                                     ~selectedFour(selected + i))
          << i;
    }
    for (; i < count; ++i) {
      if (selected[i] != kSelected && matcher_.matches(pixels + static_cast<std::size_t>(i) * 4)) {
        bits |= std::uint64_t{1} << i;
      }
    }
    return bits;
  }

  bool isOpen(int y, int x) const {
    return regionRow(y)[x] != kSelected &&
           matcher_.matches(matcher_.row(y) + static_cast<std::size_t>(x) * 4);
  }

  // The first x' <= x such that every pixel of [x', x) is open. Chunks grow from four pixels
  // to 64, as most runs on the ragged edge of a region are short.
  int widenLeft(int y, int x) const {
    if (x == 0 || !isOpen(y, x - 1)) return x;
    --x;
    for (int chunk = 4; x > 0; chunk = std::min(64, chunk * 4)) {
      const int count = std::min(chunk, x);
      const std::uint64_t bits = open(y, x - count, count) << (64 - count);
      const int run = std::countl_one(bits);
      x -= run;
      if (run < count) break;
    }
    return x;
  }

  // The first x' >= x whose pixel is not open (or the width).
  int widenRight(int y, int x) const {
    if (x == width_ || !isOpen(y, x)) return x;
    ++x;
    for (int chunk = 4; x < width_; chunk = std::min(64, chunk * 4)) {
      const int count = std::min(chunk, width_ - x);
      const int run = std::countr_one(open(y, x, count));
      x += run;
      if (run < count) break;
    }
    return x;
  }

  const Matcher<kStraight>& matcher_;
  int width_;
  int height_;
  std::uint8_t* mask_;
  std::vector<Run> stack_;
};

template <bool kStraight>
std::optional<SelectionMask> wand(const std::uint8_t* pixels, int width, int height, int x, int y,
                                  int tolerance, bool contiguous, bool antialias) {
  if (x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
  const std::uint8_t* seedBytes =
      pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
  RGBA8 seed{seedBytes[0], seedBytes[1], seedBytes[2], seedBytes[3]};
  if (!kStraight) seed = straightColor(seed);
  const Matcher<kStraight> matcher(pixels, width, seed,
                                   static_cast<std::uint8_t>(std::clamp(tolerance, 0, 255)));
  SelectionMask mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (contiguous) {
    RegionFill<kStraight>(matcher, width, height, mask.data()).from(x, y);
  } else {
    selectEverywhere(matcher, width, height, mask.data());
  }
  if (!antialias) return mask;
  return maskPass(mask, width, height,
                  [](const FxImage& image) { return gaussianBlur(image, kAntialiasSigma); });
}

}  // namespace

std::optional<SelectionMask> magicWand(const RGBABuffer& picture, int x, int y, int tolerance,
                                       bool contiguous, bool antialias) {
  return wand<false>(picture.data(), picture.width(), picture.height(), x, y, tolerance, contiguous,
                     antialias);
}

std::optional<SelectionMask> magicWand(const StraightPicture& picture, int x, int y, int tolerance,
                                       bool contiguous, bool antialias) {
  return wand<true>(picture.data(), picture.width(), picture.height(), x, y, tolerance, contiguous,
                    antialias);
}

}  // namespace lumatel::SelectionTools
