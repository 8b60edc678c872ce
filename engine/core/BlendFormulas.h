// The per-pixel arithmetic of layer compositing, in Float: the mix function of each blend
// mode, one premultiplied pixel composited over or atop another, and the same on bytes.
#pragma once

#include "engine/core/BlendMode.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBf.h"

namespace lumatel {

// A colour not multiplied by its alpha; nominally 0...1, though premultiplied input whose
// colour exceeds its alpha yields channels above 1, which are mixed as they are.
using StraightColor = RGBf;

namespace Compositor {

// The mixed colour B of the mode for a backdrop and a source colour.
StraightColor blend(BlendMode mode, const StraightColor& backdrop, const StraightColor& source);

// The colour with saturation s and the same hue: the largest channel becomes s, the middle one
// keeps its place between the other two, the smallest becomes 0. Ties are broken by channel
// order: the later of two equal largest channels is the largest, the earlier of two equal
// smallest channels the smallest.
StraightColor setSat(const StraightColor& color, float s);

// Composites the premultiplied source (sr, sg, sb, sa) onto the premultiplied accumulator
// pixel acc[0...3] in place. Over: source-over with blending. Atop: the accumulator keeps its
// alpha and the part of the source outside it is dropped. Nothing changes when sa is not
// greater than 0.
void blendPixel(float* acc, float sr, float sg, float sb, float sa, BlendMode mode, bool atop);

// One source pixel drawn over one backdrop pixel at an opacity, on premultiplied bytes. The
// colour bytes are not limited to the alpha byte.
RGBA8 blendBytes(const RGBA8& backdrop, const RGBA8& source, BlendMode mode, float opacity);

}  // namespace Compositor
}  // namespace lumatel
