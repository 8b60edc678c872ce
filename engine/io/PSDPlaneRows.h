// The rows of the channel planes PSD files store, read straight from what holds the pixels, so
// that no plane is ever made whole: straight-colour planes of a tiled raster or a buffer, and the
// layer-mask plane of a mask raster.
#pragma once

#include <cstdint>

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileSet.h"
#include "engine/io/PlanePacker.h"

namespace lumatel::PSDFile {

// Four planes (red, green, blue, alpha) of a rectangle of the raster's canvas, colour
// un-premultiplied as PSDFile::planes does; absent tiles and pixels off the canvas are
// transparent. The raster must outlive the rows.
PlaneRows straightPlaneRows(const TileSet& raster, const IRect& rect);
// The same from a buffer, whose pixels must hold the whole rectangle (std::out_of_range
// otherwise).
PlaneRows straightPlaneRows(const RGBABuffer& buffer, const IRect& rect);

// One plane of the canvas's width: how much of each pixel the mask shows (255 minus the mask's
// alpha, which holds the hidden amount), 255 where the mask has no tile and beyond its grid.
PlaneRows maskPlaneRows(const TileSet& mask, std::int64_t canvasWidth);

}  // namespace lumatel::PSDFile
