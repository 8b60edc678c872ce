// Reading pixels tile by tile where they lie: a thread's scratch tile, and samplers over a
// layer's own tiles or over the composite of a layer stack.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/CompositeInput.h"
#include "engine/core/Tile.h"

namespace lumatel {

// The pixels of one tile in tile layout, or nullptr where the tile is transparent. `scratch`
// holds kTileBytes that the sampler may fill and return. Called from several threads at once.
using TileSampler = std::function<const std::uint8_t*(int index, std::uint8_t* scratch)>;

// kTileBytes of the calling thread's own, kept for the thread's life.
std::uint8_t* tileScratch();

// The tiles themselves, never copied; they must not change while the sampler is in use.
TileSampler sampleTiles(std::span<const TilePtr> tiles);
// Each tile of the stack composited into the scratch; nullptr where no input has a tile.
TileSampler sampleComposite(std::span<const CompositeInput> layers);

}  // namespace lumatel
