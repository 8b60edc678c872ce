// The rasters the renderer does not read from a layer but makes: the drawn content of text,
// fill and shape layers and the effect raster (shadow, stroke, glow) drawn beneath a layer.
// The one place the render plan asks for them; the render cache keeps what they return.
#pragma once

#include <optional>

#include "engine/core/TileGrid.h"
#include "engine/core/TileSet.h"
#include "engine/document/EffectsSpec.h"
#include "engine/document/LumatelLayer.h"

namespace lumatel::generated {

// The content of a text, fill or shape layer that holds its settings, over the grid; an empty
// raster for any other layer.
TileSet content(const LumatelLayer& layer, const TileGrid& grid);

// The effects drawn beneath a content raster; nothing when there is nothing to draw.
std::optional<TileSet> effects(const TileSet& raster, const EffectsSpec& effects);

}  // namespace lumatel::generated
