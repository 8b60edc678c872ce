// The one shared context of the image-effects layer, and the conversions between pixel
// buffers and its images, which the filters, retouching, selections and effects all use.
#pragma once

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

}  // namespace lumatel::LumatelCI
