// A canvas rectangle cut along the tile grid: each tile it touches with the part of the
// rectangle inside that tile, for loops that work tile by tile in tile memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"

namespace lumatel {

struct TilePart {
  int index;
  IRect tileRect;  // the tile's canvas rectangle, cut to the canvas
  IRect part;      // the rectangle's part inside it
};

// In the grid's row-major order.
inline std::vector<TilePart> tileParts(const TileGrid& grid, const IRect& area) {
  std::vector<TilePart> parts;
  for (int index : grid.tiles(area)) {
    const IRect tileRect = grid.rect(index);
    parts.push_back({index, tileRect, tileRect.intersection(area)});
  }
  return parts;
}

// The byte offset of canvas pixel (x, y) inside the tile at tileRect.
inline std::size_t tileOffset(const IRect& tileRect, std::int64_t x, std::int64_t y) {
  return static_cast<std::size_t>(y - tileRect.y) * kTileRowBytes +
         static_cast<std::size_t>(x - tileRect.x) * 4;
}

}  // namespace lumatel
