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
    const __m128i d = _mm_or_si128(_mm_subs_epu8(v, seedLanes_), _mm_subs_epu8(seedLanes_, v));
    const __m128i within = _mm_cmpeq_epi8(_mm_subs_epu8(d, toleranceLanes_), _mm_setzero_si128());
    unsigned bits = static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(within, _mm_set1_epi32(-1)))));
    if constexpr (!kStraight) {
      // The bytes of a pixel that is not opaque are not its straight colour.
      const unsigned opaque =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1)))) & 0x8888u;
      if (opaque != 0x8888u) {
        for (unsigned k = 0; k < 4; ++k) {
          if ((opaque >> (4 * k + 3) & 1u) == 0) {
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

 private:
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
      for (; x + 4 <= width; x += 4) {
        const unsigned bits = matcher.matchFour(pixels + static_cast<std::size_t>(x) * 4);
        for (int k = 0; k < 4; ++k) out[x + k] = (bits >> k & 1u) ? kSelected : 0;
      }
      for (; x < width; ++x) {
        out[x] = matcher.matches(pixels + static_cast<std::size_t>(x) * 4) ? kSelected : 0;
      }
    }
  });
}

// The scanline fill of the region 4-connected to the seed. A popped pixel's run is widened to
// the left and right over matching pixels not yet selected and selected whole; the runs of
// such pixels in the rows above and below it are pushed by their first pixel. The stack holds
// runs, not pixels, and the fill never recurses. Pixels are tested 64 at a time where they can.
template <bool kStraight>
class RegionFill {
 public:
  RegionFill(const Matcher<kStraight>& matcher, int width, int height, std::uint8_t* mask)
      : matcher_(matcher), width_(width), height_(height), mask_(mask) {}

  void from(int seedX, int seedY) {
    stack_.push_back({seedX, seedY});
    while (!stack_.empty()) {
      const auto [x, y] = stack_.back();
      stack_.pop_back();
      std::uint8_t* selected = regionRow(y);
      if (selected[x] == kSelected) continue;  // reached from another side meanwhile
      const int left = widenLeft(y, x);
      const int right = widenRight(y, x + 1);
      std::memset(selected + left, kSelected, static_cast<std::size_t>(right - left));
      if (y > 0) pushRuns(y - 1, left, right);
      if (y + 1 < height_) pushRuns(y + 1, left, right);
    }
  }

 private:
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
      std::uint32_t four;
      std::memcpy(&four, selected + i, 4);
      if (four == 0xFFFFFFFFu) continue;  // all four already selected
      unsigned taken = 0;
      for (int k = 0; k < 4; ++k) taken |= static_cast<unsigned>(selected[i + k] >> 7) << k;
      const unsigned bitsFour = matcher_.matchFour(pixels + static_cast<std::size_t>(i) * 4);
      bits |= static_cast<std::uint64_t>(bitsFour & ~taken) << i;
    }
    for (; i < count; ++i) {
      if (selected[i] != kSelected && matcher_.matches(pixels + static_cast<std::size_t>(i) * 4)) {
        bits |= std::uint64_t{1} << i;
      }
    }
    return bits;
  }

  // The first x' <= x such that every pixel of [x', x) is open.
  int widenLeft(int y, int x) const {
    while (x > 0) {
      const int count = std::min(64, x);
      const std::uint64_t bits = open(y, x - count, count) << (64 - count);
      const int run = std::countl_one(bits);
      x -= run;
      if (run < count) break;
    }
    return x;
  }

  // The first x' >= x whose pixel is not open (or the width).
  int widenRight(int y, int x) const {
    while (x < width_) {
      const int count = std::min(64, width_ - x);
      const int run = std::countr_one(open(y, x, count));
      x += run;
      if (run < count) break;
    }
    return x;
  }

  // Pushes the first pixel of every run of open pixels of row y within [left, right).
  void pushRuns(int y, int left, int right) {
    std::uint64_t carry = 0;  // whether the pixel before the chunk was open
    for (int x = left; x < right; x += 64) {
      const int count = std::min(64, right - x);
      const std::uint64_t bits = open(y, x, count);
      for (std::uint64_t starts = bits & ~((bits << 1) | carry); starts != 0;
           starts &= starts - 1) {
        stack_.push_back({x + std::countr_zero(starts), y});
      }
      carry = (bits >> (count - 1)) & 1u;
    }
  }

  const Matcher<kStraight>& matcher_;
  int width_;
  int height_;
  std::uint8_t* mask_;
  std::vector<std::pair<int, int>> stack_;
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
