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
  cols_ = (width_ + kTileSize - 1) / kTileSize;
  rows_ = (height_ + kTileSize - 1) / kTileSize;
}

std::vector<int> TileGrid::tiles(const IRect& rect) const {
  const IRect c = IRect{0, 0, width_, height_}.intersection(rect);
  if (c.isEmpty()) return {};
  const int col0 = static_cast<int>(c.x / kTileSize),
            col1 = static_cast<int>((c.x + c.w - 1) / kTileSize);
  const int row0 = static_cast<int>(c.y / kTileSize),
            row1 = static_cast<int>((c.y + c.h - 1) / kTileSize);
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(row1 - row0 + 1) * (col1 - col0 + 1));
  for (int row = row0; row <= row1; ++row) {
    for (int col = col0; col <= col1; ++col) out.push_back(row * cols_ + col);
  }
  return out;
}

IRect TileGrid::rect(int index) const {
  if (index < 0 || index >= count()) {
    throw std::out_of_range("tile " + std::to_string(index) + " is outside a grid of " +
                            std::to_string(count()));
  }
  const int x = index % cols_ * kTileSize;
  const int y = index / cols_ * kTileSize;
  return {x, y, std::min(width_ - x, kTileSize), std::min(height_ - y, kTileSize)};
}

}  // namespace lumatel
