/*
 * Picks the drawing routine for a layer's kind and passes effect rasters on to LayerEffects.
 */
#include "engine/document/GeneratedRasters.h"

#include "engine/document/LayerEffects.h"
#include "engine/document/VectorRender.h"

namespace lumatel::generated {

TileSet content(const LumatelLayer& layer, const TileGrid& grid) {
  switch (layer.kind) {
    case LumatelLayerKind::text:
      if (layer.text) return VectorRender::text(*layer.text, grid);
      break;
    case LumatelLayerKind::fill:
      if (layer.fill) return VectorRender::fill(*layer.fill, grid);
      break;
    case LumatelLayerKind::shape:
      if (layer.shape) return VectorRender::shape(*layer.shape, grid);
      break;
    default:
      break;
  }
  // Reached by other kinds, and by a text, fill or shape layer without its settings, so callers
  // get a raster of the grid's size either way.
  return TileSet(grid);
}

std::optional<TileSet> effects(const TileSet& raster, const EffectsSpec& effects) {
  return LayerEffects::under(raster, effects);
}

}  // namespace lumatel::generated
