// Red-eye correction: removes the red of a flash-lit pupil inside a circle of a raster. Only
// clearly red pixels change; their red is pulled toward the mean of green and blue and they are
// darkened, fading out toward the circle's rim.
#pragma once

#include <cstdint>

#include "engine/core/TileSet.h"
#include "platform/graphics/Geometry.h"

namespace lumatel::RedEye {

// Corrects the raster in place inside the circle (canvas pixels) with the darkening amount
// (0...1) and returns how many pixels changed. Alpha never changes, transparent pixels are never
// written, and a tile is copied (when frozen) or created only where one of its pixels changes.
// A centre or radius that is not finite changes nothing.
std::int64_t fix(TileSet& raster, PointF center, double radius, double darken);

}  // namespace lumatel::RedEye
