/*
 * Makes callbacks that split interleaved RGBA pixels into planar bytes, one row per call, into
 * planes the caller supplies. Each callback holds a reference to its raster, buffer or mask but
 * its own copy of the rectangle or width. Tiled sources are walked in runs that end at tile edges,
 * because a row's pixels are contiguous only within one tile.
 */
#include "engine/io/PSDPlaneRows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/io/ChannelPlanes.h"

namespace lumatel::PSDFile {
namespace {

// n premultiplied pixels into the four planes at column `at`.
void straighten(const std::uint8_t* source, std::int64_t n, std::span<std::uint8_t* const> planes,
                std::int64_t at) {
  straightenPixels(source, n, planes[0] + at, planes[1] + at, planes[2] + at, planes[3] + at);
}

void clearPlanes(std::span<std::uint8_t* const> planes, std::int64_t at, std::int64_t n) {
  if (n <= 0) return;
  for (std::uint8_t* plane : planes) std::memset(plane + at, 0, static_cast<std::size_t>(n));
}

}  // namespace

PlaneRows straightPlaneRows(const TileSet& raster, const IRect& rect) {
  return [&raster, rect](std::int64_t y, std::span<std::uint8_t* const> planes) {
    const TileGrid& grid = raster.grid();
    const std::int64_t cy = rect.y + y;
    const std::int64_t first = std::clamp<std::int64_t>(rect.x, 0, grid.width());
    const std::int64_t last = std::clamp<std::int64_t>(rect.maxX(), first, grid.width());
    if (cy < 0 || cy >= grid.height() || first == last) {
      clearPlanes(planes, 0, rect.w);
      return;
    }
    // With x -10 and width 100 on a canvas 50 wide, first is 0 and last 50: plane columns 0 to 9
    // and 60 to 99 are cleared here, and 10 to 59 come from the tiles.
    clearPlanes(planes, 0, first - rect.x);
    clearPlanes(planes, last - rect.x, rect.maxX() - last);
    const int ty = static_cast<int>(cy & (kTileSize - 1));
    for (std::int64_t x = first; x < last;) {
      // Setting the low bits of x gives the last column of its tile, so a run that starts inside a
      // tile still stops at that tile's edge.
      const std::int64_t tileEnd = std::min(last, (x | (kTileSize - 1)) + 1);
      const TilePtr& tile = raster.tile(grid.index(static_cast<int>(x), static_cast<int>(cy)));
      if (tile) {
        straighten(tile->row(ty) + (x & (kTileSize - 1)) * 4, tileEnd - x, planes, x - rect.x);
      } else {
        clearPlanes(planes, x - rect.x, tileEnd - x);
      }
      x = tileEnd;
    }
  };
}

PlaneRows straightPlaneRows(const RGBABuffer& buffer, const IRect& rect) {
  // Checked once here because the callback indexes the buffer without clamping; y must still stay
  // below rect.h.
  if (rect.x < 0 || rect.y < 0 || rect.w < 0 || rect.h < 0 || rect.maxX() > buffer.width() ||
      rect.maxY() > buffer.height()) {
    throw std::out_of_range("straightPlaneRows: the rectangle " + rect.description() +
                            " is not inside the buffer");
  }
  return [&buffer, rect](std::int64_t y, std::span<std::uint8_t* const> planes) {
    straighten(buffer.row(static_cast<int>(rect.y + y)) + rect.x * 4, rect.w, planes, 0);
  };
}

PlaneRows maskPlaneRows(const TileSet& mask, std::int64_t canvasWidth) {
  return [&mask, canvasWidth](std::int64_t y, std::span<std::uint8_t* const> planes) {
    std::uint8_t* out = planes[0];
    // Starting from fully shown lets absent tiles and columns past the grid be skipped below.
    std::memset(out, 255, static_cast<std::size_t>(canvasWidth));
    const TileGrid& grid = mask.grid();
    if (y >= grid.height()) return;
    const std::int64_t last = std::min<std::int64_t>(canvasWidth, grid.width());
    const int ty = static_cast<int>(y & (kTileSize - 1));
    for (std::int64_t x = 0; x < last;) {
      const std::int64_t tileEnd = std::min(last, (x | (kTileSize - 1)) + 1);
      const TilePtr& tile = mask.tile(grid.index(static_cast<int>(x), static_cast<int>(y)));
      if (tile) {
        // The 3 selects the alpha byte; a hidden amount of 200 is written as 55.
        const std::uint8_t* source = tile->row(ty) + (x & (kTileSize - 1)) * 4 + 3;
        for (std::int64_t c = x; c < tileEnd; ++c, source += 4) {
          out[c] = static_cast<std::uint8_t>(255 - *source);
        }
      }
      x = tileEnd;
    }
  };
}

}  // namespace lumatel::PSDFile
