// How whole pictures are made from a tile renderer, shared by the pixel core's compositor and
// the layered renderer: every tile of a grid rendered in parallel into one canvas buffer, or
// chosen tiles as images of their canvas rectangles. The renderer is called as
// render(index, out, stride, rows): the first `rows` rows of the tile, 256 pixels each, written
// to rows of `out` that lie `stride` bytes apart. Each tile is rendered by one worker, which
// writes only its own part of the result.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/graphics/Image.h"

namespace lumatel::tileschedule {

// kTileBytes of working memory of the calling thread, kept for its life.
std::uint8_t* threadBlock();

template <class Render>
RGBABuffer flatten(const TileGrid& grid, Render&& render) {
  RGBABuffer out(grid.width(), grid.height());
  const std::size_t stride = static_cast<std::size_t>(out.width()) * 4;
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t t) {
    const int index = static_cast<int>(t);
    const IRect r = grid.rect(index);
    std::uint8_t* origin = out.row(static_cast<int>(r.y)) + r.x * 4;
    const int rows = static_cast<int>(r.h);
    if (r.w == kTileSize) return render(index, origin, stride, rows);
    // A tile of the last column is cut by the canvas edge: its whole rows are rendered aside.
    std::uint8_t* block = threadBlock();
    render(index, block, kTileRowBytes, rows);
    for (int row = 0; row < rows; ++row) {
      std::memcpy(origin + row * stride, block + row * kTileRowBytes,
                  static_cast<std::size_t>(r.w) * 4);
    }
  });
  return out;
}

// The indices must lie on the grid. A repeated index keeps the image of its last position; a
// tile whose image cannot be made has no entry.
template <class Render>
std::map<int, Image> images(std::span<const int> indices, const TileGrid& grid, Render&& render) {
  std::vector<std::optional<Image>> slots(indices.size());
  concurrentPerform(indices.size(), [&](std::size_t k) {
    const int index = indices[k];
    const IRect r = grid.rect(index);
    std::uint8_t* block = threadBlock();
    render(index, block, kTileRowBytes, static_cast<int>(r.h));
    slots[k] = Image::fromRGBA8Premultiplied(block, static_cast<int>(r.w), static_cast<int>(r.h),
                                             kTileRowBytes);
  });
  std::map<int, Image> out;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (slots[k]) out.insert_or_assign(indices[k], std::move(*slots[k]));
  }
  return out;
}

}  // namespace lumatel::tileschedule
