// The whole composite of a layer tree as one canvas-sized picture: what saving previews and
// the full-size image of a document are made from.
#pragma once

#include <span>

#include "engine/core/RGBABuffer.h"
#include "engine/core/TileGrid.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/RenderCache.h"

namespace lumatel {

// The layers (bottom first, with their children) rendered over the grid in parallel over
// tiles, exactly as the canvas shows them (hidden layers left out; masks, clipping, adjustments,
// fill opacity and effects applied), premultiplied, transparent where nothing is drawn. Generated
// rasters are taken from the cache or stored there. The layers' tiles must not be written while
// it runs: pass the live tree only on the thread that edits it, or a captured state's frozen
// layers from any thread.
RGBABuffer compositeLayers(std::span<const LumatelLayer> layers, const TileGrid& grid,
                           RenderCache& cache);

}  // namespace lumatel
