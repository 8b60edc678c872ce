// The per-pixel functions of the compiled adjustments, one small value type per kind, each
// holding only what its formula reads (AdjustmentTerms.h). They work on straight colour in
// 32-bit floats with the formulas of AdjustmentLanes.h, the same the buffer loops run in
// vector lanes, so every caller gets the same bits.
#pragma once

#include "engine/core/AdjustmentLanes.h"
#include "engine/core/AdjustmentTerms.h"
#include "engine/core/RGBf.h"

namespace lumatel {

namespace adjust {

inline float clamp01(float v) { return adjustlanes::clamp01(v); }

inline float luminance(float r, float g, float b) { return adjustlanes::luminance(r, g, b); }

// The hue-to-channel step of hslToRgb: the hue (in turns) is wrapped once into 0...1.
inline float hueToChannel(float p, float q, float t) { return adjustlanes::hueToChannel(p, q, t); }

// Hue in turns, saturation and lightness to red, green and blue; no saturation gives grey.
inline RGBf hslToRgb(float h, float s, float l) {
  const adjustlanes::Rgb<float> c = adjustlanes::hslToRgb(h, s, l);
  return {c.r, c.g, c.b};
}

// The gradient entry of a luminance: min(L, 1) x 255 rounded half up; 0 below 0 or for NaN.
inline int gradientIndex(float y) { return adjustlanes::gradientIndex(y); }

// One kind's terms with the call that adjusts a colour in place.
template <class Terms>
struct Kernel : Terms {
  void operator()(float& r, float& g, float& b) const { adjustlanes::apply(*this, r, g, b); }
};

using TableKernel = Kernel<TableTerms>;
using HueSaturationKernel = Kernel<HueSaturationTerms>;
using ColorizeKernel = Kernel<ColorizeTerms>;
using ColorBalanceKernel = Kernel<ColorBalanceTerms>;
using VibranceKernel = Kernel<VibranceTerms>;
using BlackWhiteKernel = Kernel<BlackWhiteTerms>;
using PhotoFilterKernel = Kernel<PhotoFilterTerms>;
using GradientMapKernel = Kernel<GradientMapTerms>;
using ThresholdKernel = Kernel<ThresholdTerms>;
using IdentityKernel = Kernel<IdentityTerms>;

}  // namespace adjust
}  // namespace lumatel
