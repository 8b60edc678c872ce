// The painting document's layer stack operations: add, insert, duplicate, delete, move, merge
// down, merge visible, flatten and clear. They share tiles where they can and leave the
// history to the caller.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/paint/CompositedTiles.h"
#include "engine/paint/LayerOnGrid.h"
#include "engine/paint/OmbrelDocument.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Changes the stack held in layers_, where index 0 is the bottom and a higher index lies above.
// Each operation edits the list, then points the active index at a layer that still exists, and
// those that can alter the picture mark tiles dirty. Merging and flattening composite into new
// tiles before the old layers are dropped, since those are the source. Duplicating shares frozen
// tiles instead of copying pixels, and clearing through a selection touches only tiles that hold
// something.
int clampedPosition(int at, std::size_t count) {
  return std::clamp(at, 0, static_cast<int>(count));
}

std::vector<int> allIndices(const TileGrid& grid) {
  std::vector<int> indices(static_cast<std::size_t>(grid.count()));
  for (int i = 0; i < grid.count(); ++i) indices[static_cast<std::size_t>(i)] = i;
  return indices;
}

// (c × (255 − s) + 127) ÷ 255 for every byte of the pixels of `part` (canvas coordinates,
// inside the tile at `origin`) whose selection byte s is not 0; the selection is read as if
// cut or padded to the canvas.
void fadeBySelection(Tile& tile, const IRect& origin, const IRect& part,
                     const Selection& selection) {
  // Canvas and selection may differ in size. Pixels beyond the selection's own width or height
  // count as unselected and keep their value, and the limits keep the reads below inside its data.
  const std::int64_t maxX = std::min(part.maxX(), selection.width());
  const std::int64_t maxY = std::min(part.maxY(), selection.height());
  for (std::int64_t y = part.y; y < maxY; ++y) {
    const std::uint8_t* s = selection.data() + y * selection.width();
    std::uint8_t* row = tile.row(static_cast<int>(y - origin.y));
    for (std::int64_t x = part.x; x < maxX; ++x) {
      const unsigned keep = 255u - s[x];
      if (keep == 255u) continue;
      std::uint8_t* p = row + (x - origin.x) * 4;
      // With c = 200 and s = 64, keep is 191 and the result is 150; a fully selected byte becomes
      // 0. Scaling alpha together with the colours keeps the pixel premultiplied.
      for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>((p[c] * keep + 127u) / 255u);
    }
  }
}

}  // namespace

LayerPtr OmbrelDocument::addLayer(std::optional<std::string> name, std::optional<int> at) {
  if (!name) {
    const auto taken = [this](const std::string& candidate) {
      return std::any_of(layers_.begin(), layers_.end(),
                         [&](const LayerPtr& layer) { return layer->name == candidate; });
    };
    // Counting starts at the current number of layers, so a stack of three tries "Layer 3" first
    // and moves on to "Layer 4" if that name is in use.
    std::size_t n = layers_.size();
    while (taken("Layer " + std::to_string(n))) ++n;
    name = "Layer " + std::to_string(n);
  }
  auto layer = std::make_shared<Layer>(std::move(*name), grid_);
  // The default place is directly above the active layer. Positions outside the stack are clamped:
  // −5 becomes the bottom, and 99 in a stack of three becomes 3, the top.
  const int position = clampedPosition(at.value_or(activeIndex_ + 1), layers_.size());
  layers_.insert(layers_.begin() + position, layer);
  setActiveIndex(position);
  return layer;
}

void OmbrelDocument::insertLayer(LayerPtr layer, int at) {
  if (!layer) throw std::invalid_argument("a painting document was given a missing layer");
  // All checks come before the first change, so a refused layer leaves the stack and the active
  // index as they were.
  requireOnGrid(*layer, grid_);
  // One layer object twice in the stack would make every edit of one an edit of the other.
  if (std::find(layers_.begin(), layers_.end(), layer) != layers_.end()) {
    throw std::invalid_argument("layer \"" + layer->name + "\" is already in the stack");
  }
  const int position = clampedPosition(at, layers_.size());
  layers_.insert(layers_.begin() + position, std::move(layer));
  setActiveIndex(position);
  markAllDirty();
}

LayerPtr OmbrelDocument::duplicateLayer(int index) {
  // The checked access throws for an index outside the stack, negative ones included, since they
  // turn into huge unsigned values.
  const Layer& source = *layers_.at(static_cast<std::size_t>(index));
  // Both layers will hold the same tiles, so these are frozen first; otherwise a stroke on one
  // could show up in the other.
  source.tileSet().freeze();
  auto copy = std::make_shared<Layer>(source.name + " copy", grid_);
  copy->opacity = source.opacity;
  copy->blendMode = source.blendMode;
  copy->isVisible = source.isVisible;
  copy->alphaLocked = source.alphaLocked;
  copy->isClipping = source.isClipping;
  copy->setTiles(source.tiles());
  layers_.insert(layers_.begin() + index + 1, copy);
  setActiveIndex(index + 1);
  markAllDirty();
  return copy;
}

void OmbrelDocument::deleteLayer(int index) {
  if (index < 0 || index >= static_cast<int>(layers_.size())) return;
  if (layers_.size() == 1) {
    // The last layer is emptied, not removed, so the stack always has a layer to be active.
    layers_[0]->setTiles(std::vector<TilePtr>(static_cast<std::size_t>(grid_.count())));
  } else {
    layers_.erase(layers_.begin() + index);
    const int count = static_cast<int>(layers_.size());
    // Keeps the same layer active when one below it goes: with 2 active, deleting 0 makes it 1. If
    // the active layer itself goes, the one above takes its index, or the new top layer if it was
    // the highest.
    if (activeIndex_ >= count) {
      setActiveIndex(count - 1);
    } else if (activeIndex_ > index) {
      setActiveIndex(activeIndex_ - 1);
    }
  }
  markAllDirty();
}

void OmbrelDocument::moveLayer(int from, int to) {
  const int count = static_cast<int>(layers_.size());
  if (from < 0 || from >= count) return;
  const int destination = std::clamp(to, 0, count - 1);
  if (destination == from) return;
  // Remembered by id, because the move can shift the active layer's index even when another layer
  // is the one moving.
  const Uuid active = activeLayer().id();
  LayerPtr moved = layers_[static_cast<std::size_t>(from)];
  layers_.erase(layers_.begin() + from);
  // The destination is the index after removal, so moving 0 to 2 in A, B, C gives B, C, A.
  layers_.insert(layers_.begin() + destination, std::move(moved));
  setActiveIndex(index(active).value_or(destination));
  markAllDirty();
}

void OmbrelDocument::mergeDown(int index) {
  if (index < 1 || index >= static_cast<int>(layers_.size())) return;
  Layer& lower = *layers_[static_cast<std::size_t>(index) - 1];
  const Layer& upper = *layers_[static_cast<std::size_t>(index)];
  // The lower layer's opacity and visibility go into its pixels, so that the merged layer,
  // shown opaque and visible, looks as the two did.
  const CompositeInput inputs[] = {
      {lower.tiles(), static_cast<float>(lower.opacity), lower.blendMode, false, lower.isVisible},
      {upper.tiles(), static_cast<float>(upper.opacity), upper.blendMode,
       upper.isClipping && !lower.isClipping, upper.isVisible},
  };
  // Where the upper layer has no tile and the lower one shows as it is, nothing changes.
  const bool lowerShowsAsItIs = inputs[0].visible && inputs[0].opacity == 1.0f;
  std::vector<int> indices;
  for (int i = 0; i < grid_.count(); ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // A lower layer at 50% opacity is reset to 1 below, so the tiles only it has must be rewritten
    // as well, or they would turn opaque.
    if (upper.tiles()[slot] || (!lowerShowsAsItIs && lower.tiles()[slot])) indices.push_back(i);
  }
  const std::vector<TilePtr> merged = compositedTiles(inputs, grid_, indices);
  for (std::size_t k = 0; k < indices.size(); ++k) lower.setTile(indices[k], merged[k]);
  lower.opacity = 1;
  lower.isVisible = true;
  layers_.erase(layers_.begin() + index);
  setActiveIndex(index - 1);
  markAllDirty();
}

void OmbrelDocument::mergeVisible() {
  const auto visible = [](const LayerPtr& layer) { return layer->isVisible; };
  if (std::count_if(layers_.begin(), layers_.end(), visible) < 2) return;
  auto merged = std::make_shared<Layer>("Merged", grid_);
  merged->setTiles(compositedTiles(compositeInputs(false), grid_, allIndices(grid_)));
  // The base of a reverse iterator points one past its element, hence the − 1 to get the same
  // layer as a forward iterator.
  const auto topmost = std::find_if(layers_.rbegin(), layers_.rend(), visible).base() - 1;
  std::vector<LayerPtr> stack;
  // Hidden layers keep their order and the merged one takes the topmost visible place: visible 0,
  // hidden 1, visible 2, hidden 3 becomes 1, merged, 3.
  for (auto it = layers_.begin(); it != layers_.end(); ++it) {
    if (it == topmost) {
      stack.push_back(merged);
    } else if (!(*it)->isVisible) {
      stack.push_back(*it);
    }
  }
  layers_ = std::move(stack);
  setActiveIndex(index(merged->id()).value_or(0));
  markAllDirty();
}

void OmbrelDocument::flattenImage() {
  auto background = std::make_shared<Layer>("Background", grid_);
  background->setTiles(compositedTiles(compositeInputs(false), grid_, allIndices(grid_)));
  layers_ = {std::move(background)};
  setActiveIndex(0);
  markAllDirty();
}

void OmbrelDocument::clearLayer(Layer& layer) {
  requireOnGrid(layer, grid_);
  if (!selection_) {
    layer.setTiles(std::vector<TilePtr>(static_cast<std::size_t>(grid_.count())));
    markAllDirty();
    return;
  }
  const Selection& selection = *selection_;
  const IRect bounds = selection.bounds();
  std::vector<int> indices;
  // Empty slots are left out, since fading nothing would only create blank tiles.
  for (int index : grid_.tiles(bounds)) {
    if (layer.tiles()[static_cast<std::size_t>(index)]) indices.push_back(index);
  }
  // Each iteration writes only its own tile slot.
  concurrentPerform(indices.size(), [&](std::size_t k) {
    const int index = indices[k];
    const IRect tileRect = grid_.rect(index);
    fadeBySelection(layer.writableTile(index), tileRect, tileRect.intersection(bounds), selection);
  });
  markDirty(bounds);
}

}  // namespace lumatel
