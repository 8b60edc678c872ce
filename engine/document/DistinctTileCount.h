// How many distinct tile objects a changing collection of layer lists holds: one reference
// count per tile, updated as lists come and go, so that adding or removing a list costs what
// that list holds rather than a walk of every list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Tile.h"
#include "engine/document/LumatelLayer.h"

namespace lumatel {

class DistinctTileCount {
 public:
  // Counts the present tiles of every layer's pixels and mask, children included. A list must
  // not change between being added and being removed.
  void add(const std::vector<LumatelLayer>& layers);
  void remove(const std::vector<LumatelLayer>& layers);
  void clear() { references_.clear(); }

  std::size_t count() const { return references_.size(); }

  // Calls visit(const Tile*) for every present tile of the layers' pixels and masks, children
  // included; a tile held twice is visited twice.
  template <class Visit>
  static void forEachTile(const std::vector<LumatelLayer>& layers, Visit&& visit) {
    for (const LumatelLayer& layer : layers) {
      for (const std::optional<TileSet>* set : {&layer.pixels, &layer.mask}) {
        if (!*set) continue;
        for (const TilePtr& tile : (*set)->tiles()) {
          if (tile) visit(static_cast<const Tile*>(tile.get()));
        }
      }
      forEachTile(layer.children, visit);
    }
  }

 private:
  // Keyed by address: a counted tile stays alive for as long as a counted list holds it.
  std::unordered_map<const Tile*, std::uint32_t> references_;
};

}  // namespace lumatel
