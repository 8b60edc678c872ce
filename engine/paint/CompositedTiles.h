// A layer stack composited into tiles of their own, kept sparse as a loaded raster is: what
// merges and flattening store in the layer that receives the result.
#pragma once

#include <span>
#include <vector>

#include "engine/core/CompositeInput.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"

namespace lumatel {

// For each listed tile index, in parallel, the stack composited into a fresh unfrozen tile
// whose pixels beyond the canvas edge are zero; none where no pixel on the canvas is visible.
// Throws std::out_of_range for an index outside the grid or inputs that do not cover it.
std::vector<TilePtr> compositedTiles(std::span<const CompositeInput> layers, const TileGrid& grid,
                                     std::span<const int> indices);

}  // namespace lumatel
