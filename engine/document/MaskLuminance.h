// How a colour acts on a layer mask, whose alpha is the hidden amount: by its luminance, a light
// colour reveals and a dark one hides.
#pragma once

#include "engine/core/OmbrelColor.h"

namespace lumatel {

// (0.59 g + 0.3 r) + 0.11 b of the straight components, in this order; alpha plays no part.
// Middle grey (0.5, 0.5, 0.5) comes out just below 0.5.
inline double maskLuminance(const OmbrelColor& color) {
  return (0.59 * color.g + 0.3 * color.r) + 0.11 * color.b;
}

// A luminance of 0.5 or more reveals; middle grey hides.
inline bool revealsOnMask(const OmbrelColor& color) { return maskLuminance(color) >= 0.5; }

// The colour with every component held to 0...1, NaN as 0, as painting reads it.
inline OmbrelColor boundedColor(const OmbrelColor& color) {
  return OmbrelColor(color.r, color.g, color.b, color.a);
}

}  // namespace lumatel
