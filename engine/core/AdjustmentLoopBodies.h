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

// kLanes premultiplied pixels through a kind's formula: unpremultiplied (not clamped, so a
// colour byte above its alpha reads above 1), adjusted and premultiplied again; alpha stays and
// transparent pixels keep their bytes. Dividing by an alpha of 1 and multiplying by it change
// nothing, so a block of opaque pixels skips both.
template <class Terms>
[[gnu::always_inline]] inline LaneU adjustedWords(const Terms& terms, LaneU words) {
  const LaneU alphaBytes = words >> 24;
  LaneF r = unit(words & 0xFFu), g = unit((words >> 8) & 0xFFu), b = unit((words >> 16) & 0xFFu);
  if (!blendlanes::anyLane(alphaBytes != 255u)) {
    adjustlanes::apply(terms, r, g, b);
    return opaqueByte(r) | (opaqueByte(g) << 8) | (opaqueByte(b) << 16) | 0xFF000000u;
  }
  const LaneF alpha = unit(alphaBytes);
  r = r / alpha;
  g = g / alpha;
  b = b / alpha;
  adjustlanes::apply(terms, r, g, b);
  const LaneU adjusted =
      toByte(r, alpha) | (toByte(g, alpha) << 8) | (toByte(b, alpha) << 16) | (words & 0xFF000000u);
  return choose(alphaBytes == 0u, words, adjusted);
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

// One block of lanes through a kind's formula; a block of transparent pixels is copied without
// running it. Inlined into the loop, so that the block's lanes stay in registers.
template <class Terms>
struct FormulaBlock {
  Terms terms;
  [[gnu::always_inline]] LaneU operator()(LaneU words) const {
    if (!blendlanes::anyLane((words >> 24) != 0u)) return words;
    return adjustedWords(terms, words);
  }
};

template <class Terms>
void formulaLoop(const Terms& terms, const std::uint8_t* in, std::uint8_t* out, int count) {
  blocks(in, out, count, FormulaBlock<Terms>{terms});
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
const PixelLoops LUMATEL_ADJUSTMENT_LOOPS{LUMATEL_ADJUSTMENT_LOOPS_LEVEL,
                                          &formulaLoop<IdentityTerms>,
                                          &tablesLoop,
                                          &formulaLoop<HueSaturationTerms>,
                                          &formulaLoop<ColorizeTerms>,
                                          &formulaLoop<ColorBalanceTerms>,
                                          &formulaLoop<VibranceTerms>,
                                          &formulaLoop<BlackWhiteTerms>,
                                          &formulaLoop<PhotoFilterTerms>,
                                          &formulaLoop<GradientMapTerms>,
                                          &formulaLoop<ThresholdTerms>};

}  // namespace lumatel::adjust
