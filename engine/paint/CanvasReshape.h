// What reshaping a whole canvas needs, shared by the painting document and the layered one: the
// placements of the old picture on the new canvas (anchored, turned, mirrored) and the rasters
// rebuilt on the new grid through a placement.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"
#include "platform/graphics/Geometry.h"

namespace lumatel {

// How far the old picture moves when a side changes from oldSide to newSide with the anchor
// (0 keeps the left or top edge, 0.5 the centre, 1 the right or bottom edge): the difference
// times the anchor, rounded with halves away from zero. A NaN anchor counts as 0; offsets
// beyond any canvas side saturate.
double anchoredShift(std::int64_t newSide, std::int64_t oldSide, double anchor);

// The placement turning a width x height picture by q quarter turns clockwise (q in 0...3) about
// the centres of the old and the new canvas; exact for odd sides too.
AffineTransform quarterTurnPlacement(int q, double width, double height);

// The placement mirroring a width x height picture left to right or top to bottom.
AffineTransform flipPlacement(bool horizontal, double width, double height);

// Every raster on `from` rebuilt on `to` with its picture placed through the transform (top-left
// pixel coordinates, y downward). A placement that carries pixels exactly onto pixels copies
// them unchanged, all rasters in one parallel loop; any other draws each raster's picture
// through it, smooth with high interpolation (averaging the area of each new pixel when
// shrinking), otherwise with none. A raster without a visible pixel comes back empty, and
// whatever the new canvas holds beyond the old picture is transparent.
std::vector<std::vector<TilePtr>> placedRasters(std::span<const std::vector<TilePtr>> rasters,
                                                const TileGrid& from, const TileGrid& to,
                                                bool smooth, const AffineTransform& placement);

}  // namespace lumatel
