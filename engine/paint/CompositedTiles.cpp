/*
 * Composites the stack once per listed index, the tasks running in parallel and each writing just
 * its own slot of the result, so no locking is needed.
 */
#include "engine/paint/CompositedTiles.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/Compositor.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {

std::vector<TilePtr> compositedTiles(std::span<const CompositeInput> layers, const TileGrid& grid,
                                     std::span<const int> indices) {
  for (int index : indices) grid.rect(index);  // refuses an index outside the grid
  std::vector<TilePtr> out(indices.size());
  concurrentPerform(indices.size(), [&](std::size_t k) {
    const int index = indices[k];
    const auto present = [index](const CompositeInput& input) {
      return input.tiles.at(static_cast<std::size_t>(index)) != nullptr;
    };
    // Where no input holds a tile the composite is transparent; nothing need be allocated.
    if (std::none_of(layers.begin(), layers.end(), present)) return;
    auto tile = std::make_shared<Tile>(Tile::Uninitialized{});
    Compositor::compositeTile(index, layers, tile->pixels());
    const IRect r = grid.rect(index);
    const std::size_t onCanvas = static_cast<std::size_t>(r.w) * 4;
    for (int y = 0; y < kTileSize; ++y) {
      // Rows from r.h down keep 0 bytes and are cleared whole; the others keep r.w pixels, so r.w
      // = 100 clears from byte 400 on.
      const std::size_t keep = y < r.h ? onCanvas : 0;
      std::memset(tile->row(y) + keep, 0, kTileRowBytes - keep);
    }
    // Tested after the clearing, so colour beyond the canvas edge cannot keep a tile alive.
    if (!tile->isEmpty()) out[k] = std::move(tile);
  });
  return out;
}

}  // namespace lumatel
