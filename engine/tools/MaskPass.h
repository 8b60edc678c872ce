// One pass of a canvas mask through the image-effects layer: the mask as a one-channel image
// with its edge pixels repeated outwards (so no filter sees a dark border), one filter, the
// result cropped back to the canvas and rendered through the shared context. Mask values pass
// without colour conversion and rows keep their order. The selection refinements, the magic
// wand's softening, the sky selection and the skin mask all use it.
#pragma once

#include <functional>
#include <span>

#include "engine/tools/SelectionMask.h"
#include "platform/imagefx/FxImage.h"

namespace lumatel {

// A filter of the pass: the clamped mask image in, the filtered image out (for instance
// [](const FxImage& m) { return gaussianBlur(m, 3); }).
using MaskFilter = std::function<FxImage(const FxImage&)>;

// The mask (width x height bytes) filtered into a new mask of the same size. Throws
// std::invalid_argument, before reading, for a mask of another length, and for a filter
// whose output is not a one-channel image.
SelectionMask maskPass(std::span<const std::uint8_t> mask, int width, int height,
                       const MaskFilter& filter);

}  // namespace lumatel
