/*
 * Hands out a tile's pixels by index, either straight from the tile or composited into the
 * caller's scratch, with null for a transparent tile.
 */
#include "engine/paint/TileSamplers.h"

#include <algorithm>
#include <memory>

#include "engine/core/Compositor.h"

namespace lumatel {

std::uint8_t* tileScratch() {
  // Allocated on a thread's first call and left uninitialised, so its contents mean nothing until
  // written.
  thread_local const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(kTileBytes);
  return scratch.get();
}

TileSampler sampleTiles(std::span<const TilePtr> tiles) {
  // Captures the span, not the tiles, so the array behind it must outlive the sampler.
  return [tiles](int index, std::uint8_t*) -> const std::uint8_t* {
    const TilePtr& tile = tiles[static_cast<std::size_t>(index)];
    return tile ? tile->pixels() : nullptr;
  };
}

TileSampler sampleComposite(std::span<const CompositeInput> layers) {
  return [layers](int index, std::uint8_t* scratch) -> const std::uint8_t* {
    const auto present = [index](const CompositeInput& input) {
      return input.tiles.at(static_cast<std::size_t>(index)) != nullptr;
    };
    // Transparent inputs composite to transparent pixels.
    if (std::none_of(layers.begin(), layers.end(), present)) return nullptr;
    Compositor::compositeTile(index, layers, scratch);
    return scratch;
  };
}

}  // namespace lumatel
