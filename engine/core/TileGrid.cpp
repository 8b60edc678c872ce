/*
 * Cuts a canvas into 256-pixel tiles and converts between tile indices and canvas rectangles,
 * working from a size that is checked before it is narrowed to int.
 */
#include "engine/core/TileGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/PixelLimits.h"
#include "engine/core/Tile.h"

namespace lumatel {

TileGrid::TileGrid(std::int64_t width, std::int64_t height) {
  checkPixelSize(width, height);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  // Rounds up: a width of 257 gives (257 + 255) / 256 = 2 columns, and a width of 0 gives none.
  cols_ = (width_ + kTileSize - 1) / kTileSize;
  rows_ = (height_ + kTileSize - 1) / kTileSize;
}

std::vector<int> TileGrid::tiles(const IRect& rect) const {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(span(rect).count()));
  forEachTile(rect, [&](int index) { out.push_back(index); });
  return out;
}

IRect TileGrid::rect(int index) const {
  if (index < 0 || index >= count()) {
    throw std::out_of_range("tile " + std::to_string(index) + " is outside a grid of " +
                            std::to_string(count()));
  }
  const int x = index % cols_ * kTileSize;
  const int y = index / cols_ * kTileSize;
  // On a canvas 300 wide, column 1 starts at 256 and is min(300 - 256, 256) = 44 wide.
  return {x, y, std::min(width_ - x, kTileSize), std::min(height_ - y, kTileSize)};
}

}  // namespace lumatel
