// Catalogue filters on a layer's pixels or mask: the whole canvas filtered, then written back
// through the selection.
#include <optional>

#include "engine/document/LumatelDocument.h"
#include "engine/document/MaskGrayPicture.h"
#include "engine/document/RasterWriteBack.h"
#include "engine/paint/CanvasSelection.h"

namespace lumatel {
namespace {

// The filtered canvas in the raster's own form; nothing when the filter cannot be made.
std::optional<RGBABuffer> filtered(const FilterDef& def, const FilterValues& values,
                                   const TileSet& raster, bool mask, const TileGrid& canvas) {
  if (!mask) return FilterCatalog::tryApply(def, values, raster.toBuffer());
  std::optional<RGBABuffer> gray =
      FilterCatalog::tryApply(def, values, maskGrayPicture(raster, canvas));
  if (!gray) return std::nullopt;
  return grayToMask(*gray);
}

}  // namespace

bool LumatelDocument::applyFilter(const FilterDef& def, const FilterValues& values,
                                  const Uuid& layer, bool mask) {
  std::optional<TileSet> raster = editableRaster(layer, mask);
  if (!raster) return false;
  // A filter that never ran would store an unchanged raster as a step of its own.
  const std::optional<RGBABuffer> out = filtered(def, values, *raster, mask, grid_);
  if (!out) return false;
  const CanvasSelection selection(selection_, grid_.width(), grid_.height());
  if (selection.present()) {
    mixIntoRaster(*raster, *out, selection);
  } else {
    copyIntoRaster(*raster, *out, IRect{0, 0, grid_.width(), grid_.height()});
  }
  setRaster(layer, mask, std::move(*raster), true);
  markAllDirty();
  return true;
}

}  // namespace lumatel
