/*
 * Tiles pass between the two documents as shared pointers. Construction puts the record's tile
 * list into the host layer, painting swaps in new tiles where it writes, and sync hands the
 * layer's list back. Before storing, isCurrent compares the record with stored_, the list both
 * sides last agreed on.
 */
#include "engine/document/LumatelOmbrelHost.h"

#include <optional>
#include <utility>

namespace lumatel {

std::unique_ptr<LumatelOmbrelHost> LumatelOmbrelHost::create(
    std::shared_ptr<LumatelDocument> document, const Uuid& layerID, bool mask) {
  if (!document) return nullptr;
  const std::optional<TileSet> raster = document->editableRaster(layerID, mask);
  // Tile indices must name the same tiles in both documents.
  if (!raster || raster->grid() != document->grid() ||
      raster->tiles().size() != static_cast<std::size_t>(document->grid().count())) {
    return nullptr;
  }
  return std::unique_ptr<LumatelOmbrelHost>(
      new LumatelOmbrelHost(std::move(document), layerID, mask, *raster));
}

// doc_ is declared before grid_, so grid_ can read it; the parameter is already moved from by
// then.
LumatelOmbrelHost::LumatelOmbrelHost(std::shared_ptr<LumatelDocument> document, const Uuid& layerID,
                                     bool mask, const TileSet& raster)
    : doc_(std::move(document)),
      layerID_(layerID),
      mask_(mask),
      grid_(doc_->grid()),
      stored_(raster.tiles()),
      layer_(std::make_shared<Layer>("host", grid_)) {
  layer_->setTiles(raster.tiles());
  // Its opening capture freezes the lent tiles, so the first write to each copies it and the
  // record and the history keep theirs.
  host_ = std::make_unique<OmbrelDocument>(grid_.width(), grid_.height(), doc_->dpi(),
                                           std::vector<LayerPtr>{layer_}, 0);
  host_->setSelection(doc_->selection());
  // Discards marks left by the set-up, so the first sync reports only later ones.
  host_->takeDirtyTiles();
}

bool LumatelOmbrelHost::isCurrent() const {
  if (detached_ || doc_->grid() != grid_) return false;
  const std::optional<IndexPath> found = doc_->path(layerID_);
  if (!found) return false;
  const LumatelLayer& record = doc_->layer(*found);
  const std::optional<TileSet>& raster = mask_ ? record.mask : record.pixels;
  // Compares tile pointers, not pixels: a copy with equal bytes counts as a change.
  return raster && raster->grid() == grid_ && raster->tiles() == stored_;
}

bool LumatelOmbrelHost::sync(bool final) {
  const bool current = isCurrent();
  if (current) {
    // Without this update, the next sync after painting would take its own stored tiles for
    // another writer's and detach.
    stored_ = layer_->tiles();
    doc_->setRaster(layerID_, mask_, TileSet(grid_, stored_), final);
  } else {
    // Permanent, even if an undo later brings the expected tiles back.
    detached_ = true;
  }
  const std::vector<int> dirty = host_->takeDirtyTiles();
  if (doc_->grid() == grid_) doc_->markDirty(dirty);
  return current;
}

}  // namespace lumatel
