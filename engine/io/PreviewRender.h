// A snapshot's preview drawn at its own size. The render plan of the layers is built through the
// render cache at the canvas's size, so generated content and effects come from the cache as the
// canvas draws them; every raster the plan draws from is then averaged down to the preview's
// size, and that small plan is composited. The preview costs one read of the layers' pixels, not
// a full-size composite shrunk afterwards. Blending averaged pixels instead of averaging blended
// ones moves a 320-pixel preview of smooth content by a level or two, which no one sees.
#pragma once

#include <optional>
#include <span>

#include "engine/core/TileGrid.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/RenderCache.h"
#include "platform/graphics/Image.h"

namespace lumatel::LumatelFile {

// The sides of the preview of a canvas: the longer one at most maxSide, both truncated toward
// zero (at least 1), as shrinking the full composite would give them; the canvas's own when it
// already fits.
TileGrid previewGrid(const TileGrid& canvas, int maxSide);

// The composite of the layers (bottom first, with their children) at previewGrid's size, as the
// canvas shows them; a canvas that already fits is composited at its own size. Nothing when no
// image can be made.
std::optional<Image> renderPreview(std::span<const LumatelLayer> layers, const TileGrid& grid,
                                   RenderCache& cache, int maxSide);

}  // namespace lumatel::LumatelFile
