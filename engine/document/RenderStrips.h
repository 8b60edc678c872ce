// The renderer's own per-pixel passes over planar strips (see CompositorKernels.h for the
// layout): a layer's content with a colour overlay, its effect raster beneath it, its mask, and
// an adjustment. Each pixel is computed on its own, in the order the renderer defines, so a
// strip gives the same floats as the whole tile would. Internal to the renderer.
#pragma once

#include <cstdint>

#include "engine/core/AdjustmentProgram.h"
#include "engine/core/BlendMode.h"
#include "engine/core/CompositorKernels.h"
#include "engine/document/PlanNode.h"

namespace lumatel::renderstrips {

using compositor::kStripFloats;
using compositor::kStripPixels;

// Working memory of one thread for the adjustment passes.
struct AdjustScratch {
  alignas(64) float straight[3 * kStripPixels];
  alignas(64) float adjusted[3 * kStripPixels];
  alignas(64) float weight[kStripPixels];
};

// Every value of the first `count` pixels of the strip set to 0.
void clear(float* strip, int count);

// The content of `count` byte pixels with the overlay: inside each pixel's own alpha the
// overlay colour replaces the layer's in proportion to its opacity, everything scaled by fill;
// pixels of alpha 0 become 0.
void overlayContent(float* strip, const std::uint8_t* bytes, int count, float fill,
                    const PlanOverlay& overlay);

// The effect pixels put beneath what the strip holds: each value rises by the effect byte ÷ 255
// times what the pixel's alpha leaves uncovered. Effect pixels of alpha 0 add nothing.
void addUnder(float* strip, const std::uint8_t* effect, int count);

// Each value times the visible part (255 − mask alpha) ÷ 255; mask alpha 0 hides nothing.
void applyMask(float* strip, const std::uint8_t* mask, int count);

// The colours of the strip changed by the adjustment: unpremultiplied (at most 1), run through
// the program, blended over the unadjusted colour in the mode unless it is normal, mixed by the
// opacity (times the mask's visible part where a mask tile is given) and premultiplied again.
// Alpha stays; pixels of alpha up to 0.0001 or weight 0 keep their values exactly.
void adjust(float* strip, const AdjustmentProgram& program, float opacity, BlendMode mode,
            const std::uint8_t* mask, int count, AdjustScratch& scratch);

}  // namespace lumatel::renderstrips
