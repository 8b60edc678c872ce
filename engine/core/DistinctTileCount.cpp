/*
 * Keeps a reference count per tile address and erases an entry when it reaches zero, so the map's
 * size is the number of distinct tiles.
 */
#include "engine/core/DistinctTileCount.h"

namespace lumatel {

void DistinctTileCount::add(std::span<const TilePtr> tiles) {
  for (const TilePtr& tile : tiles) {
    if (tile) ++references_[tile.get()];
  }
}

void DistinctTileCount::remove(std::span<const TilePtr> tiles) {
  for (const TilePtr& tile : tiles) {
    if (!tile) continue;
    const auto found = references_.find(tile.get());
    if (found != references_.end() && --found->second == 0) references_.erase(found);
  }
}

}  // namespace lumatel
