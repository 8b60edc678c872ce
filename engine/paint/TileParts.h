// Visiting the tiles under a canvas rectangle, each with the part of the rectangle inside it,
// on one thread for small rectangles and spread over the cores for large ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/IRect.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {

// Below this many pixels a rectangle stays on one thread: waking the workers costs more than
// a light per-pixel loop over a few tiles gains (the stamp's pixels cost a few nanoseconds).
inline constexpr std::int64_t kParallelTilePixels = 512 * 512;

// body(slot, index, part) for every tile the rectangle touches on the canvas: slot counts the
// tiles 0, 1, ... in row-major order, part is the clipped rectangle's share of tile `index`.
// Bodies must only write memory of their own tile (or their own slot).
template <class Body>
void forEachTilePart(const TileGrid& grid, const IRect& rect, const Body& body) {
  const IRect clipped = IRect{0, 0, grid.width(), grid.height()}.intersection(rect);
  const TileGrid::Span span = grid.span(clipped);
  struct Range {
    const TileGrid& grid;
    const IRect& clipped;
    const Body& body;
    TileGrid::Span span;
    void visit(std::size_t slot) const {
      const int row = span.row0 + static_cast<int>(slot) / span.cols;
      const int col = span.col0 + static_cast<int>(slot) % span.cols;
      const int index = row * grid.cols() + col;
      body(slot, index, grid.rect(index).intersection(clipped));
    }
  };
  const Range range{grid, clipped, body, span};
  const auto count = static_cast<std::size_t>(span.count());
  if (count > 1 && clipped.w * clipped.h >= kParallelTilePixels) {
    // One pointer in the closure keeps it inside std::function's own storage.
    concurrentPerform(count, [r = &range](std::size_t slot) { r->visit(slot); });
  } else {
    for (std::size_t slot = 0; slot < count; ++slot) range.visit(slot);
  }
}

// The byte offset of canvas pixel (x, y) inside the tile whose canvas rectangle is tileRect.
inline std::size_t tileOffset(const IRect& tileRect, std::int64_t x, std::int64_t y) {
  return static_cast<std::size_t>(y - tileRect.y) * kTileRowBytes +
         static_cast<std::size_t>(x - tileRect.x) * 4;
}

}  // namespace lumatel
