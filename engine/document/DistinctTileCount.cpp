/*
 * Raises and lowers one count per tile address over the same walk.
 */
#include "engine/document/DistinctTileCount.h"

namespace lumatel {

void DistinctTileCount::add(const std::vector<LumatelLayer>& layers) {
  forEachTile(layers, [this](const Tile* tile) { ++references_[tile]; });
}

void DistinctTileCount::remove(const std::vector<LumatelLayer>& layers) {
  forEachTile(layers, [this](const Tile* tile) {
    const auto found = references_.find(tile);
    // Entries go at zero because count() is the map's size; unknown tiles are skipped.
    if (found != references_.end() && --found->second == 0) references_.erase(found);
  });
}

}  // namespace lumatel
