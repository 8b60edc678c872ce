// The tile lattice of a canvas: 256-pixel columns and rows, the last ones cut to the canvas.
// Tile index i is column i mod cols, row i / cols (row-major).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/Tile.h"

namespace lumatel {

class TileGrid {
 public:
  // An empty grid (no tiles).
  TileGrid() = default;
  // Throws PixelSizeError for a negative size or one beyond the engine's pixel limits.
  TileGrid(std::int64_t width, std::int64_t height);

  int width() const { return width_; }
  int height() const { return height_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int count() const { return cols_ * rows_; }

  // The block of tiles a canvas rectangle touches after clipping it to the canvas: its first
  // column and row and how many of each (none for a rectangle off the canvas).
  struct Span {
    int col0 = 0, row0 = 0, cols = 0, rows = 0;
    int count() const { return cols * rows; }
  };
  Span span(const IRect& rect) const;
  // The tiles a canvas rectangle touches after clipping it to the canvas, in row-major order.
  std::vector<int> tiles(const IRect& rect) const;
  // body(index) for each of those tiles in the same order, without building a list.
  template <class Body>
  void forEachTile(const IRect& rect, Body&& body) const;
  // The canvas rectangle of a tile, cut to the canvas. Throws std::out_of_range for an index
  // outside the grid.
  IRect rect(int index) const;
  // The index of the tile holding a canvas pixel (which must lie on the canvas).
  int index(int px, int py) const { return (py >> 8) * cols_ + (px >> 8); }

  friend bool operator==(const TileGrid&, const TileGrid&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  int cols_ = 0;
  int rows_ = 0;
};

inline TileGrid::Span TileGrid::span(const IRect& rect) const {
  const IRect c = IRect{0, 0, width_, height_}.intersection(rect);
  if (c.isEmpty()) return {};
  const int col0 = static_cast<int>(c.x >> kTileShift);
  const int row0 = static_cast<int>(c.y >> kTileShift);
  return {col0, row0, static_cast<int>((c.maxX() - 1) >> kTileShift) - col0 + 1,
          static_cast<int>((c.maxY() - 1) >> kTileShift) - row0 + 1};
}

template <class Body>
void TileGrid::forEachTile(const IRect& rect, Body&& body) const {
  const Span s = span(rect);
  for (int row = s.row0; row < s.row0 + s.rows; ++row) {
    for (int col = s.col0; col < s.col0 + s.cols; ++col) body(row * cols_ + col);
  }
}

}  // namespace lumatel
