// Shared helpers of the painting document's tests: pixel writes as the painting operations make
// them, layer names, a fresh walk of the history's tiles and the grid change canvas reshaping
// makes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

// Writes one pixel through writableTile() and marks it dirty, as a dab would.
inline void paintPixel(OmbrelDocument& document, Layer& layer, int x, int y, RGBA8 bytes) {
  Tile& tile = layer.writableTile(document.grid().index(x, y));
  std::memcpy(tile.row(y % kTileSize) + (x % kTileSize) * 4, bytes.data(), 4);
  document.markDirty({x, y, 1, 1});
}

inline std::vector<std::string> layerNames(const OmbrelDocument& document) {
  std::vector<std::string> names;
  for (const LayerPtr& layer : document.layers()) names.push_back(layer->name);
  return names;
}

inline std::vector<int> allTileIndices(int count) {
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) indices.push_back(i);
  return indices;
}

struct OmbrelDocumentTestAccess {
  // The history's tile memory by a walk of every step, as a reference for the kept count.
  static std::int64_t walkedHistoryBytes(const OmbrelDocument& document) {
    std::unordered_set<const Tile*> tiles;
    for (const OmbrelDocument::HistoryEntry& entry : document.history_) {
      for (const LayerState& layer : entry.state.layers) {
        for (const TilePtr& tile : layer.tiles) {
          if (tile) tiles.insert(tile.get());
        }
      }
    }
    return static_cast<std::int64_t>(tiles.size()) * static_cast<std::int64_t>(kTileBytes);
  }

  static std::vector<std::string> stepNames(const OmbrelDocument& document) {
    std::vector<std::string> names;
    for (const OmbrelDocument::HistoryEntry& entry : document.history_) {
      names.push_back(entry.name);
    }
    return names;
  }

  // Every tile of a step is frozen, so that no later write can reach it.
  static bool historyIsFrozen(const OmbrelDocument& document) {
    for (const OmbrelDocument::HistoryEntry& entry : document.history_) {
      for (const LayerState& layer : entry.state.layers) {
        for (const TilePtr& tile : layer.tiles) {
          if (tile && !tile->frozen()) return false;
        }
      }
    }
    return true;
  }

  // The canvas becomes the given size with empty layers, as a reshaping would leave it.
  static void resize(OmbrelDocument& document, int width, int height) {
    document.grid_ = TileGrid(width, height);
    for (LayerPtr& layer : document.layers_) {
      LayerState state = layer->state();
      state.tiles.assign(static_cast<std::size_t>(document.grid_.count()), nullptr);
      layer = Layer::restored(state, document.grid_);
    }
  }
};

}  // namespace lumatel
