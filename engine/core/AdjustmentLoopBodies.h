// The body of one set of adjustment pixel loops, compiled once per instruction set: the
// including source defines LUMATEL_KERNEL_LANES (lanes per vector), LUMATEL_ADJUSTMENT_LOOPS
// (the name of the PixelLoops it defines) and LUMATEL_ADJUSTMENT_LOOPS_LEVEL (its
// simd::Level), includes every other header first, and then this one.
#pragma once

#include <bit>
#include <cstring>

#include "engine/core/AdjustmentLanes.h"
#include "engine/core/AdjustmentLoops.h"

namespace lumatel::adjust {
namespace {

using blendlanes::kLanes;
using blendlanes::LaneF;
using blendlanes::LaneI;
using blendlanes::LaneU;

static_assert(std::endian::native == std::endian::little,
              "a pixel's red byte is read as the low byte of its 32-bit word");

LaneU loadWords(const std::uint8_t* p) {
  LaneU words;
  std::memcpy(&words, p, sizeof words);
  return words;
}

void storeWords(std::uint8_t* p, LaneU words) { std::memcpy(p, &words, sizeof words); }

LaneU choose(LaneI mask, LaneU a, LaneU b) {
  const LaneU bits = reinterpret_cast<LaneU>(mask);
  return (a & bits) | (b & ~bits);
}

// A byte's 0...1 value, exactly as the single-pixel path divides it, without the division:
// 1 / 255 split into a part of 16 significant bits, by which any byte multiplies exactly, and
// the rest. Their sum is off byte / 255 by far less than any byte / 255 lies from a halfway
// point between floats, so its one rounding is the division's (a test checks all 256).
LaneF unit(LaneU bytes) {
  const LaneF x = adjustlanes::toFloat(reinterpret_cast<LaneI>(bytes));
  return x * kByteUnitHigh + x * kByteUnitLow;
}

// A channel back to a byte inside its alpha: clamp01(c) x alpha x 255 + 0.5, truncated. With
// alpha at most 1 the value lies in 0.5 ... 255.5, so the truncation is the byte itself.
LaneU toByte(LaneF c, LaneF alpha) {
  return reinterpret_cast<LaneU>(
      adjustlanes::toInt(adjustlanes::clamp01(c) * alpha * 255.0f + 0.5f));
}

// The same for alpha 1: clamp01(c) x 1 is clamp01(c) itself.
LaneU opaqueByte(LaneF c) {
  return reinterpret_cast<LaneU>(adjustlanes::toInt(adjustlanes::clamp01(c) * 255.0f + 0.5f));
}

// How a block of kLanes pixels is covered: not at all (every alpha 0), wholly (every alpha
// 255), or in part.
enum class Cover : std::uint8_t { transparent, opaque, mixed };

Cover coverOf(LaneU words) {
  const LaneU alphaBytes = words >> 24;
  if (!blendlanes::anyLane(alphaBytes != 0u)) return Cover::transparent;
  return blendlanes::anyLane(alphaBytes != 255u) ? Cover::mixed : Cover::opaque;
}

// A block's straight colour, with its alpha when the block is mixed.
struct BlockColour {
  LaneF r, g, b, alpha;
};

// A block's premultiplied bytes unpremultiplied (not clamped, so a colour byte above its alpha
// reads above 1). Dividing by an alpha of 1 changes nothing, so an opaque block skips it.
[[gnu::always_inline]] inline BlockColour colourOf(LaneU words, Cover cover) {
  BlockColour c;
  c.r = unit(words & 0xFFu);
  c.g = unit((words >> 8) & 0xFFu);
  c.b = unit((words >> 16) & 0xFFu);
  if (cover == Cover::mixed) {
    c.alpha = unit(words >> 24);
    c.r = c.r / c.alpha;
    c.g = c.g / c.alpha;
    c.b = c.b / c.alpha;
  }
  return c;
}

// The adjusted colour premultiplied again into the block's words: alpha stays and transparent
// pixels keep their bytes; multiplying by an alpha of 1 changes nothing either.
[[gnu::always_inline]] inline LaneU wordsOf(const BlockColour& c, LaneU words, Cover cover) {
  switch (cover) {
    case Cover::transparent:
      return words;
    case Cover::opaque:
      return opaqueByte(c.r) | (opaqueByte(c.g) << 8) | (opaqueByte(c.b) << 16) | 0xFF000000u;
    case Cover::mixed:
      break;
  }
  const LaneU adjusted = toByte(c.r, c.alpha) | (toByte(c.g, c.alpha) << 8) |
                         (toByte(c.b, c.alpha) << 16) | (words & 0xFF000000u);
  return choose((words >> 24) == 0u, words, adjusted);
}

// The pixels after the last whole block of lanes, taken through a block padded with
// transparent pixels.
template <class Block>
void tail(const std::uint8_t* in, std::uint8_t* out, int count, const Block& block) {
  if (count == 0) return;
  std::uint8_t pixels[kLanes * 4] = {};
  std::memcpy(pixels, in, static_cast<std::size_t>(count) * 4);
  storeWords(pixels, block(loadWords(pixels)));
  std::memcpy(out, pixels, static_cast<std::size_t>(count) * 4);
}

// One block of lanes through a kind's formula; a block of transparent pixels is copied without
// running it. Inlined into the loop, so that the block's lanes stay in registers.
template <class Terms>
struct FormulaBlock {
  Terms terms;
  [[gnu::always_inline]] LaneU operator()(LaneU words) const {
    const Cover cover = coverOf(words);
    if (cover == Cover::transparent) return words;
    BlockColour c = colourOf(words, cover);
    adjustlanes::apply(terms, c.r, c.g, c.b);
    return wordsOf(c, words, cover);
  }
};

template <class Block>
void blocks(const std::uint8_t* in, std::uint8_t* out, int count, const Block& block) {
  // A copy whose address stays here: the stores through `out` could reach the caller's, so
  // its terms would be read again for every block; this one's stay in registers.
  const Block local = block;
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    storeWords(out + at, local(loadWords(in + at)));
  }
  const std::size_t at = static_cast<std::size_t>(i) * 4;
  tail(in + at, out + at, count - i, block);
}

// ---- Strips of blocks ----------------------------------------------------------------------
//
// The formula kinds take pixels a strip of kStrip blocks at a time, each step of the work over
// every block of the strip before the next: bytes to colour, the formula (in the steps its kind
// splits it into, AdjustmentLanes.h), colour to bytes. One block's chain of dependent steps is
// longer than the processor can look ahead through; the blocks of a strip are independent, so
// one step's work over them overlaps. Every block takes exactly the operations it would alone.
// The shortest formulas gain nothing from that and would pay for the strip's trip through
// memory: they run block by block.

constexpr int kStrip = 8;

template <class Terms>
constexpr bool kInStrips = true;
template <>
constexpr bool kInStrips<ThresholdTerms> = false;
template <>
constexpr bool kInStrips<IdentityTerms> = false;

struct Strip {
  LaneU words[kStrip];
  Cover cover[kStrip];
  BlockColour colour[kStrip];
};

// The steps after the first over every covered block of the strip, from the values the one
// before gave.
template <class Terms, class Values>
[[gnu::always_inline]] inline void laterSteps(const Terms& terms, const Values (&values)[kStrip],
                                              Strip& strip) {
  if constexpr (requires { adjustlanes::nextStep(terms, values[0]); }) {
    decltype(adjustlanes::nextStep(terms, values[0])) next[kStrip];
    for (int k = 0; k < kStrip; ++k) {
      if (strip.cover[k] != Cover::transparent) next[k] = adjustlanes::nextStep(terms, values[k]);
    }
    laterSteps(terms, next, strip);
  } else {
    for (int k = 0; k < kStrip; ++k) {
      BlockColour& c = strip.colour[k];
      if (strip.cover[k] != Cover::transparent) {
        adjustlanes::lastStep(terms, values[k], c.r, c.g, c.b);
      }
    }
  }
}

// The formula over every covered block of the strip, step by step where its kind has steps.
template <class Terms>
[[gnu::always_inline]] inline void adjustStrip(const Terms& terms, Strip& strip) {
  const BlockColour& first = strip.colour[0];
  if constexpr (requires { adjustlanes::firstStep(terms, first.r, first.g, first.b); }) {
    decltype(adjustlanes::firstStep(terms, first.r, first.g, first.b)) values[kStrip];
    for (int k = 0; k < kStrip; ++k) {
      const BlockColour& c = strip.colour[k];
      if (strip.cover[k] != Cover::transparent) {
        values[k] = adjustlanes::firstStep(terms, c.r, c.g, c.b);
      }
    }
    laterSteps(terms, values, strip);
  } else {
    for (int k = 0; k < kStrip; ++k) {
      BlockColour& c = strip.colour[k];
      if (strip.cover[k] != Cover::transparent) adjustlanes::apply(terms, c.r, c.g, c.b);
    }
  }
}

// kStrip x kLanes pixels from `in` to `out`, which may be `in`: every word is read before any
// is written.
template <class Terms>
[[gnu::always_inline]] inline void stripOf(const Terms& terms, const std::uint8_t* in,
                                           std::uint8_t* out) {
  Strip strip;
  for (int k = 0; k < kStrip; ++k) {
    strip.words[k] = loadWords(in + k * kLanes * 4);
    strip.cover[k] = coverOf(strip.words[k]);
    strip.colour[k] = colourOf(strip.words[k], strip.cover[k]);
  }
  adjustStrip(terms, strip);
  for (int k = 0; k < kStrip; ++k) {
    storeWords(out + k * kLanes * 4, wordsOf(strip.colour[k], strip.words[k], strip.cover[k]));
  }
}

template <class Terms>
void stripLoop(const Terms& terms, const std::uint8_t* in, std::uint8_t* out, int count) {
  // A copy whose address stays here: the stores through `out` could reach the caller's, so
  // its terms would be read again for every strip; this one's stay in registers.
  const Terms local = terms;
  constexpr int kPixels = kStrip * kLanes;
  int i = 0;
  for (; i + kPixels <= count; i += kPixels) {
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    stripOf(local, in + at, out + at);
  }
  // The pixels after the last whole strip block by block: each block takes the same
  // operations either way.
  const std::size_t at = static_cast<std::size_t>(i) * 4;
  blocks(in + at, out + at, count - i, FormulaBlock<Terms>{local});
}

template <class Terms>
void formulaLoop(const Terms& terms, const std::uint8_t* in, std::uint8_t* out, int count) {
  if constexpr (kInStrips<Terms>) {
    stripLoop(terms, in, out, count);
  } else {
    blocks(in, out, count, FormulaBlock<Terms>{terms});
  }
}

// Colour balance sums only the tonal rows it uses; a single row, the common setting, has its
// own loops.
void colorBalanceLoop(const ColorBalanceTerms& terms, const std::uint8_t* in, std::uint8_t* out,
                      int count) {
  using adjustlanes::BalanceRows;
  switch (adjustlanes::summedRows(terms)) {
    case 0b001:
      return formulaLoop(BalanceRows<0b001>{terms}, in, out, count);
    case 0b010:
      return formulaLoop(BalanceRows<0b010>{terms}, in, out, count);
    case 0b100:
      return formulaLoop(BalanceRows<0b100>{terms}, in, out, count);
    default:
      return formulaLoop(terms, in, out, count);
  }
}

// `count` pixels through the bytes of every alpha: one entry per channel.
void pixelBytes(const PixelBytes& bytes, const std::uint8_t* in, std::uint8_t* out, int count) {
  const std::uint8_t* red = bytes.channels[0].data();
  const std::uint8_t* green = bytes.channels[1].data();
  const std::uint8_t* blue = bytes.channels[2].data();
  for (int i = 0; i < count * 4; i += 4) {
    const std::size_t row = static_cast<std::size_t>(in[i + 3]) << 8;
    const std::uint8_t r = red[row | in[i]], g = green[row | in[i + 1]], b = blue[row | in[i + 2]];
    out[i + 3] = in[i + 3];
    out[i] = r;
    out[i + 1] = g;
    out[i + 2] = b;
  }
}

// The table kinds map bytes to bytes: a block of opaque pixels reads one byte table per
// channel, whose entries are apply8's results for alpha 255; other blocks read the bytes of
// every alpha when the terms have them, and run the formula otherwise.
void tablesLoop(const TableTerms& terms, const std::uint8_t* in, std::uint8_t* out, int count) {
  const OpaqueBytes& bytes = *terms.opaque;
  const FormulaBlock<TableTerms> block{terms};
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const std::uint8_t* p = in + static_cast<std::size_t>(i) * 4;
    std::uint8_t* q = out + static_cast<std::size_t>(i) * 4;
    const LaneU words = loadWords(p);
    if (blendlanes::anyLane((words >> 24) != 255u)) {
      if (terms.bytes) {
        pixelBytes(*terms.bytes, p, q, kLanes);
      } else {
        storeWords(q, block(words));
      }
      continue;
    }
    for (int k = 0; k < kLanes * 4; k += 4) {
      const std::uint8_t r = bytes[0][p[k]], g = bytes[1][p[k + 1]], b = bytes[2][p[k + 2]];
      q[k] = r;
      q[k + 1] = g;
      q[k + 2] = b;
      q[k + 3] = 255;
    }
  }
  const std::size_t at = static_cast<std::size_t>(i) * 4;
  if (terms.bytes) return pixelBytes(*terms.bytes, in + at, out + at, count - i);
  tail(in + at, out + at, count - i, block);
}

}  // namespace

extern const PixelLoops LUMATEL_ADJUSTMENT_LOOPS;
const PixelLoops LUMATEL_ADJUSTMENT_LOOPS{
    LUMATEL_ADJUSTMENT_LOOPS_LEVEL,   &formulaLoop<IdentityTerms>,   &tablesLoop,
    &formulaLoop<HueSaturationTerms>, &formulaLoop<ColorizeTerms>,   &colorBalanceLoop,
    &formulaLoop<VibranceTerms>,      &formulaLoop<BlackWhiteTerms>, &formulaLoop<PhotoFilterTerms>,
    &formulaLoop<GradientMapTerms>,   &formulaLoop<ThresholdTerms>};

}  // namespace lumatel::adjust
