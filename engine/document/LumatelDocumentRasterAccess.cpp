// The one way in to a layer's pixels or mask for the tools, and the one way back.
#include "engine/document/LumatelDocument.h"

namespace lumatel {

std::optional<TileSet> LumatelDocument::editableRaster(const Uuid& id, bool mask) const {
  const std::optional<IndexPath> found = path(id);
  if (!found) return std::nullopt;
  const LumatelLayer& target = layer(*found);
  if (target.isLocked) return std::nullopt;
  if (mask) return target.mask;
  if (target.kind != LumatelLayerKind::pixel) return std::nullopt;
  return target.pixels;
}

void LumatelDocument::setRaster(const Uuid& id, bool mask, TileSet raster, bool version) {
  update(id, version,
         [&](LumatelLayer& target) { (mask ? target.mask : target.pixels) = std::move(raster); });
}

}  // namespace lumatel
