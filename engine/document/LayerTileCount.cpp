/*
 * Both directions use the same traversal, so adding and removing an unchanged tree hand identical
 * tile lists to the counter.
 */
#include "engine/document/LayerTileCount.h"

namespace lumatel {

void LayerTileCount::add(const std::vector<LumatelLayer>& layers) {
  forEachTileList(layers, [this](const std::vector<TilePtr>& tiles) { tiles_.add(tiles); });
}

void LayerTileCount::remove(const std::vector<LumatelLayer>& layers) {
  forEachTileList(layers, [this](const std::vector<TilePtr>& tiles) { tiles_.remove(tiles); });
}

}  // namespace lumatel
