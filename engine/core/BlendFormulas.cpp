/*
 * Runs the shared lane formulas on single floats, one pixel per call. The small converters carry
 * colours into and out of the lane types, and withMode turns the runtime mode into a template
 * argument. Bytes take the same path: blendBytes scales them to floats, lets blendPixel composite
 * them and converts the result back.
 */
#include "engine/core/BlendFormulas.h"

#include "engine/core/BlendLanes.h"
#include "engine/core/FloatToByte.h"

namespace lumatel::Compositor {
namespace {

using blendlanes::Color;
using blendlanes::Pixel;

Color<float> lanes(const StraightColor& c) { return {c.r, c.g, c.b}; }
StraightColor straight(const Color<float>& c) { return {c.r, c.g, c.b}; }

}  // namespace

StraightColor blend(BlendMode mode, const StraightColor& backdrop, const StraightColor& source) {
  return blendlanes::withMode(mode, [&](auto m) {
    return straight(blendlanes::mix<decltype(m)::value>(lanes(backdrop), lanes(source)));
  });
}

StraightColor setSat(const StraightColor& color, float s) {
  return straight(blendlanes::setSat(lanes(color), s));
}

void blendPixel(float* acc, float sr, float sg, float sb, float sa, BlendMode mode, bool atop) {
  // Written as a negation so that a NaN alpha also returns here and leaves the accumulator
  // untouched.
  if (!(sa > 0.0f)) return;
  const Pixel<float> backdrop{acc[0], acc[1], acc[2], acc[3]};
  const Pixel<float> source{sr, sg, sb, sa};
  const Pixel<float> out = blendlanes::withMode(mode, [&](auto m) {
    return atop ? blendlanes::composite<decltype(m)::value, true>(backdrop, source)
                : blendlanes::composite<decltype(m)::value, false>(backdrop, source);
  });
  acc[0] = out.r;
  acc[1] = out.g;
  acc[2] = out.b;
  acc[3] = out.a;
}

RGBA8 blendBytes(const RGBA8& backdrop, const RGBA8& source, BlendMode mode, float opacity) {
  float acc[4];
  for (int c = 0; c < 4; ++c) acc[c] = static_cast<float>(backdrop[c]) / 255.0f;
  // One factor applies both the byte scale and the opacity, to alpha as well as colour, so the
  // source stays premultiplied. Opaque white at opacity 0.5 becomes about 0.5 in all four
  // channels; over opaque black in normal mode that gives grey 0.5 with alpha 1.
  const float k = opacity / 255.0f;
  blendPixel(acc, source[0] * k, source[1] * k, source[2] * k, source[3] * k, mode, false);
  return {floatToByte(acc[0]), floatToByte(acc[1]), floatToByte(acc[2]), floatToByte(acc[3])};
}

}  // namespace lumatel::Compositor
