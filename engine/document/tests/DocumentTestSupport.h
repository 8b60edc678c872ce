// Shared helpers of the layered document's tests: a clock that moves only when told, the grid
// replacement the geometry operations make, and a fresh count of a history's distinct tiles.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/document/LumatelDocument.h"

namespace lumatel {

struct FakeClock {
  LumatelDocument::Date time{};

  LumatelDocument::Clock clock() {
    return [this] { return time; };
  }
  void advance(double seconds) {
    time += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds));
  }
};

struct LumatelDocumentTestAccess {
  // The canvas becomes the given size, every layer's rasters moved onto the new grid.
  static void resize(LumatelDocument& document, int width, int height) {
    document.grid_ = TileGrid(width, height);
    for (LumatelLayer& layer : document.layers_) {
      if (layer.pixels) layer.pixels = TileSet(document.grid_);
      if (layer.mask) layer.mask = TileSet(document.grid_);
    }
  }
};

// The history's tile memory by a walk of every state, as a reference for the kept count.
inline std::int64_t walkedHistoryBytes(const LumatelDocument& document) {
  std::unordered_set<const Tile*> tiles;
  for (const LumatelDocument::HistoryItem& step : document.history()) {
    LayerTileCount::forEachTile(step.state.layers, [&](const Tile* tile) { tiles.insert(tile); });
  }
  return static_cast<std::int64_t>(tiles.size()) * static_cast<std::int64_t>(kTileBytes);
}

}  // namespace lumatel
