// The one shared context of the image-effects layer, and the conversions between pixel
// buffers and its images, which the filters, retouching, selections and effects all use.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "platform/graphics/Color.h"
#include "platform/imagefx/FxContext.h"
#include "platform/imagefx/FxImage.h"

namespace lumatel::LumatelCI {

inline constexpr ColorSpace sRGB = ColorSpace::sRGB;

// Created on first use (safely from any thread), read-only afterwards: working and output
// colour spaces sRGB, no caching of intermediate images.
const FxContext& context();

// An image over a copy of the buffer's bytes as they are now, covering (0, 0, width, height).
FxImage image(const RGBABuffer& buffer);

// The image's area (0, 0, width, height) rendered into a new buffer, top row first, with every
// colour byte lowered to at most its alpha byte.
RGBABuffer render(const FxImage& image, int width, int height);

// An image over a copy of a mask's bytes (one a pixel, rows top first, `width` bytes apart),
// covering (0, 0, width, height). Mask values have no colour space: filters and rendering take
// them as they are. Throws PixelSizeError when the bytes are fewer than width x height or the
// size is beyond the engine's limits.
FxImage maskImage(const std::vector<std::uint8_t>& bytes, int width, int height);

// A mask image's area (0, 0, width, height) rendered into a new array of width x height bytes,
// top row first, without any conversion; 0 outside the image. Throws FxFilterError for a
// colour image.
std::vector<std::uint8_t> renderMask(const FxImage& image, int width, int height);

}  // namespace lumatel::LumatelCI
