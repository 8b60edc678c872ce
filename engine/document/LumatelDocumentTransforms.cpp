// The document's transforms of a layer's pixels or mask, and moves of layers by whole pixels.
#include <map>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/paint/TileMove.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

// A single locked layer anywhere in the subtree blocks the move of all of it, so callers test this
// before changing anything.
bool reachesLockedLayer(const LumatelLayer& layer) {
  if (layer.isLocked) return true;
  for (const LumatelLayer& child : layer.children) {
    if (reachesLockedLayer(child)) return true;
  }
  return false;
}

// The pixel rasters of the subtree, each offset and version taken as the move goes down.
void collectMove(LumatelLayer& layer, double dx, double dy, std::vector<TileSet*>& rasters) {
  // The pointers lead into the layers themselves, so the tree must keep its shape until movePixels
  // has written through them.
  if (layer.kind == LumatelLayerKind::pixel && layer.pixels) rasters.push_back(&*layer.pixels);
  if (layer.kind == LumatelLayerKind::text || layer.kind == LumatelLayerKind::shape) {
    LumatelDocument::offsetVector(layer, dx, dy);
  }
}

// Versions every layer it visits, groups included. offsetLayer uses it for the children only,
// since update already versions the layer it was called for.
void collectTree(LumatelLayer& layer, int dx, int dy, std::vector<TileSet*>& rasters) {
  collectMove(layer, dx, dy, rasters);
  layer.bumpVersion();
  for (LumatelLayer& child : layer.children) collectTree(child, dx, dy, rasters);
}

// Every raster moved by (dx, dy) on its own grid, pixel for pixel; what leaves the canvas is
// dropped, and tiles with nothing visible become absent. One parallel pass per grid.
void movePixels(const std::vector<TileSet*>& rasters, int dx, int dy) {
  // The mapping leads from a target pixel back to its source, hence the minus signs: with dx = 5,
  // target x 12 reads source x 7. Widening before negating keeps the lowest int defined.
  const PixelMapping mapping{1, 0, -static_cast<std::int64_t>(dx),
                             0, 1, -static_cast<std::int64_t>(dy)};
  // movedTiles takes one source grid per call, so rasters are batched by canvas size and the first
  // raster's grid stands for its batch.
  std::map<std::pair<int, int>, std::vector<TileSet*>> byGrid;
  for (TileSet* raster : rasters) {
    byGrid[{raster->grid().width(), raster->grid().height()}].push_back(raster);
  }
  for (auto& [size, group] : byGrid) {
    const TileGrid grid = group.front()->grid();
    std::vector<std::vector<TilePtr>> tiles;
    tiles.reserve(group.size());
    for (const TileSet* raster : group) tiles.push_back(raster->tiles());
    std::vector<std::vector<TilePtr>> moved = movedTiles(tiles, grid, grid, mapping);
    // moved keeps the order of group, so index k pairs each result with the raster it replaces.
    for (std::size_t k = 0; k < group.size(); ++k) *group[k] = TileSet(grid, std::move(moved[k]));
  }
}

}  // namespace

// Gives null when the raster may not be edited or there is nothing to lift. A selection sets the
// source area even where the raster is empty; without one, the bounds of the content do.
std::shared_ptr<TransformSession> LumatelDocument::beginTransform(const Uuid& id, bool mask) const {
  std::optional<TileSet> raster = editableRaster(id, mask);
  if (!raster) return nullptr;
  std::optional<IRect> source;
  if (selection_) {
    source = selection_->bounds();
  } else {
    source = raster->contentBounds();
  }
  if (!source || source->isEmpty()) return nullptr;
  return TransformSession::lift(id, mask, std::move(*raster), *source, selection_);
}

// Replaces the whole raster but leaves the version alone, so dragging does not count as edits;
// applyTransform stores the final render with the version raised.
void LumatelDocument::previewTransform(const TransformSession& session) {
  TileSet rendered = session.render();
  setRaster(session.layerID(), session.editingMask(), std::move(rendered), false);
  markAllDirty();
}

void LumatelDocument::applyTransform(const TransformSession& session) {
  TileSet rendered = session.render();
  setRaster(session.layerID(), session.editingMask(), std::move(rendered), true);
  selection_.reset();
  markAllDirty();
}

void LumatelDocument::offsetLayer(const Uuid& id, int dx, int dy) {
  const std::optional<IndexPath> found = path(id);
  if (!found || reachesLockedLayer(layer(*found))) return;
  // Collecting and moving happen inside one update, while the raster pointers are still valid.
  update(id, true, [&](LumatelLayer& target) {
    std::vector<TileSet*> rasters;
    collectMove(target, dx, dy, rasters);
    for (LumatelLayer& child : target.children) collectTree(child, dx, dy, rasters);
    movePixels(rasters, dx, dy);
  });
  markAllDirty();
}

// Works on a layer the caller already holds and marks nothing dirty. False means that a lock was
// found and nothing has moved.
bool LumatelDocument::offsetTree(LumatelLayer& layer, int dx, int dy) {
  if (reachesLockedLayer(layer)) return false;
  std::vector<TileSet*> rasters;
  collectTree(layer, dx, dy, rasters);
  movePixels(rasters, dx, dy);
  return true;
}

// Tests the records rather than the kind, and does nothing for a layer that has neither.
void LumatelDocument::offsetVector(LumatelLayer& layer, double dx, double dy) {
  if (layer.text) {
    layer.text->x += dx;
    layer.text->y += dy;
  }
  if (layer.shape) {
    layer.shape->x += dx;
    layer.shape->y += dy;
  }
}

}  // namespace lumatel
