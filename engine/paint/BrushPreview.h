// A brush's sample stroke: one sine period across a small transparent picture, the pressure
// swelling to full in the middle, over a grey-blue band for brushes that erase, smudge or
// blur. The same brush, size and colour always give the same picture.
#pragma once

#include <optional>

#include "engine/core/OmbrelColor.h"
#include "engine/paint/BrushSettings.h"
#include "platform/graphics/Image.h"

namespace lumatel::BrushPreview {

// A picture of width x height pixels; nothing for a side below 1 or when the image cannot be
// made. The brush is drawn without its stabilizer, at most 0.55 x height across and with spray
// particles of at most 3 pixels, so the sample stays inside the picture. Throws PixelSizeError
// beyond the engine's pixel limits.
std::optional<Image> render(const BrushSettings& brush, int width, int height,
                            const OmbrelColor& color);

}  // namespace lumatel::BrushPreview
