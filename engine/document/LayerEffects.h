// A layer's drop shadow, outer glow and outline stroke, stacked into the one effect raster the
// renderer draws beneath the layer's content. The colour overlay needs no raster: the
// compositor tints the content itself.
#pragma once

#include <optional>

#include "engine/core/TileSet.h"
#include "engine/document/EffectsSpec.h"

namespace lumatel::LayerEffects {

// The effect raster of a layer whose content is `raster` (premultiplied, absent tiles
// transparent): a tile set over a grid of the raster's size holding the shadow, then the glow
// over it, then the stroke over both; tiles that stay transparent are absent. Nothing when no
// shadow, glow or stroke is on, when the raster has no visible pixel, or when the only effect
// on is a stroke of width 0 or less. Keeps no state, changes neither input, and may run on any
// thread.
std::optional<TileSet> under(const TileSet& raster, const EffectsSpec& effects);

}  // namespace lumatel::LayerEffects
