// The distinct tiles of a changing collection of layer trees: every present tile of the
// layers' pixels and masks, children included, counted once however many trees share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/DistinctTileCount.h"
#include "engine/core/Tile.h"
#include "engine/document/LumatelLayer.h"

namespace lumatel {

class LayerTileCount {
 public:
  // A tree must not change between being added and being removed.
  void add(const std::vector<LumatelLayer>& layers);
  void remove(const std::vector<LumatelLayer>& layers);
  void clear() { tiles_.clear(); }

  std::size_t count() const { return tiles_.count(); }
  std::int64_t bytes() const { return tiles_.bytes(); }

  // Calls visit(const std::vector<TilePtr>&) for the tile list of every layer's pixels and
  // mask, children included.
  template <class Visit>
  static void forEachTileList(const std::vector<LumatelLayer>& layers, Visit&& visit) {
    for (const LumatelLayer& layer : layers) {
      for (const std::optional<TileSet>* set : {&layer.pixels, &layer.mask}) {
        if (*set) visit((*set)->tiles());
      }
      forEachTileList(layer.children, visit);
    }
  }

  // Calls visit(const Tile*) for every present tile of the trees; a tile held twice is
  // visited twice.
  template <class Visit>
  static void forEachTile(const std::vector<LumatelLayer>& layers, Visit&& visit) {
    forEachTileList(layers, [&](const std::vector<TilePtr>& tiles) {
      for (const TilePtr& tile : tiles) {
        if (tile) visit(static_cast<const Tile*>(tile.get()));
      }
    });
  }

 private:
  DistinctTileCount tiles_;
};

}  // namespace lumatel
