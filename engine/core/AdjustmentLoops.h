// The adjustment programs' pixel loops over rows of premultiplied bytes, one loop per kind and
// one set per instruction set, chosen once per process. Internal to the pixel core.
//
// Every loop reads `count` pixels from `in` and writes them to `out`, which may be `in`
// itself, with exactly AdjustmentProgram::apply8's bytes: transparent pixels come back as they
// are, the others are unpremultiplied, adjusted and premultiplied again in vector lanes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/AdjustmentTerms.h"
#include "platform/imagefx/InstructionSets.h"

namespace lumatel::adjust {

struct PixelLoops {
  template <class Terms>
  using Loop = void (*)(const Terms&, const std::uint8_t* in, std::uint8_t* out, int count);

  simd::Level level;
  const char* name() const { return simd::name(level); }
  Loop<IdentityTerms> identity;
  // Opaque pixels read one byte table per channel; the rest are interpolated in lanes.
  Loop<TableTerms> tables;
  Loop<HueSaturationTerms> hueSaturation;
  Loop<ColorizeTerms> colorize;
  Loop<ColorBalanceTerms> colorBalance;
  Loop<VibranceTerms> vibrance;
  Loop<BlackWhiteTerms> blackWhite;
  Loop<PhotoFilterTerms> photoFilter;
  Loop<GradientMapTerms> gradientMap;
  Loop<ThresholdTerms> threshold;

  // The loop of one kind, by the type of its terms.
  Loop<IdentityTerms> of(const IdentityTerms&) const { return identity; }
  Loop<TableTerms> of(const TableTerms&) const { return tables; }
  Loop<HueSaturationTerms> of(const HueSaturationTerms&) const { return hueSaturation; }
  Loop<ColorizeTerms> of(const ColorizeTerms&) const { return colorize; }
  Loop<ColorBalanceTerms> of(const ColorBalanceTerms&) const { return colorBalance; }
  Loop<VibranceTerms> of(const VibranceTerms&) const { return vibrance; }
  Loop<BlackWhiteTerms> of(const BlackWhiteTerms&) const { return blackWhite; }
  Loop<PhotoFilterTerms> of(const PhotoFilterTerms&) const { return photoFilter; }
  Loop<GradientMapTerms> of(const GradientMapTerms&) const { return gradientMap; }
  Loop<ThresholdTerms> of(const ThresholdTerms&) const { return threshold; }
};

// Four lanes: SSE2 on x86-64, plain vectors elsewhere.
extern const PixelLoops kBaselinePixelLoops;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMATEL_HAVE_AVX2_ADJUSTMENTS 1
#define LUMATEL_HAVE_AVX512_ADJUSTMENTS 1
// Eight lanes, for processors with AVX2.
extern const PixelLoops kAvx2PixelLoops;
// Sixteen lanes, for processors with AVX-512.
extern const PixelLoops kAvx512PixelLoops;
#endif

// The fastest set this processor runs within simd::allowed().
const PixelLoops& pixelLoops();
// Every set this processor runs, slowest first; all of them give the same bytes.
std::vector<const PixelLoops*> availablePixelLoops();

}  // namespace lumatel::adjust
