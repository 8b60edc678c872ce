#include "engine/document/GeneratedRasters.h"

#include "engine/document/LayerEffects.h"

namespace lumatel::generated {

// Text, shapes and fills are drawn by their own renderer, which has not joined this one yet:
// until then their layers draw nothing.
TileSet content(const LumatelLayer&, const TileGrid& grid) { return TileSet(grid); }

std::optional<TileSet> effects(const TileSet& raster, const EffectsSpec& effects) {
  return LayerEffects::under(raster, effects);
}

}  // namespace lumatel::generated
