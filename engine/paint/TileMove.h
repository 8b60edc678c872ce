// Rasters moved onto another grid by a mapping that takes whole pixels onto whole pixels
// (translations by whole pixels combined with flips and quarter turns): the pixels are copied
// tile by tile, unchanged, never resampled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"
#include "platform/graphics/Geometry.h"

namespace lumatel {

// New pixel (x, y) takes old pixel (ux x + uy y + u0, vx x + vy y + v0); the four factors are
// -1, 0 or 1 with exactly one of ux, uy and one of vx, vy not 0.
struct PixelMapping {
  int ux, uy;
  std::int64_t u0;
  int vx, vy;
  std::int64_t v0;

  friend bool operator==(const PixelMapping&, const PixelMapping&) = default;
};

// The mapping of a placement of the old picture on the new canvas (both in top-left pixel
// coordinates, y downward), each pixel landing where its centre is carried; nothing unless the
// placement carries pixels exactly onto pixels.
std::optional<PixelMapping> pixelMapping(const AffineTransform& placement);

// For every raster on `from`, the tiles of `to` holding the mapped pixels: transparent where the
// old pixel lies off the old canvas, zero beyond the new canvas edge, absent where no pixel is
// visible. All tiles of all rasters are done in one parallel loop.
std::vector<std::vector<TilePtr>> movedTiles(std::span<const std::vector<TilePtr>> rasters,
                                             const TileGrid& from, const TileGrid& to,
                                             const PixelMapping& mapping);

}  // namespace lumatel
