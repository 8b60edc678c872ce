// Measures and pictures that several check groups share beyond the fixtures: integer luma, the
// noisy stripes the filter walk runs on, rectangular selections, and how far a fill strays from
// the picture it replaced.
#pragma once

#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/paint/Selection.h"

namespace lumatel::LumatelSelfTest {

// ⌊(30 r + 59 g + 11 b) / 100⌋ in integers.
int luma(const RGBA8& pixel);

// A 256 x 256 texture of period 16 with grain: every pixel in row order, and within it red,
// green and blue, moved by (next() mod 41) - 20 of one SeededRandom(99), clamped to 0...255.
RGBABuffer noisyStripes();

// The rectangle (clipped to the canvas) selected fully and nothing else; nothing when the
// rectangle misses the canvas.
SelectionPtr rectangleSelection(int width, int height, const IRect& rect);

// How far a fill of `hole` strays from the picture it replaced, as mean absolute byte errors
// over red, green and blue of the hole's pixels: `smart` for the filled picture, `plain` for a
// fill with the unrounded mean colour of the original outside the hole.
struct FillErrors {
  double smart = 0;
  double plain = 0;
};
// Both pictures of one size; the hole lies inside them and leaves some pixels outside it.
FillErrors fillErrors(const RGBABuffer& original, const RGBABuffer& filled, const IRect& hole);

}  // namespace lumatel::LumatelSelfTest
