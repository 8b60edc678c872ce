// Putting a whole-canvas picture that an operation computed back into a layer's raster: copied
// over a rectangle, or mixed in by the selection's coverage.
#pragma once

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileSet.h"
#include "engine/paint/CanvasSelection.h"

namespace lumatel {

// Every pixel of the rectangle (cut to the raster's canvas and the picture) gets the picture's
// four bytes at the same place, unchanged. Each tile the rectangle touches is made writable,
// absent ones created; a tile it covers whole is replaced outright, never copied first.
void copyIntoRaster(TileSet& raster, const RGBABuffer& picture, const IRect& rect);

// Over the selection's bounds, each pixel of the raster takes the picture's bytes by the
// selection's coverage there: all of them where fully selected, a mix where partly, none where
// not selected. Tiles in parallel: a tile the selection does not reach is left as it is (an
// absent one stays absent), and one it covers fully is replaced outright, never copied first.
// The selection must be present.
void mixIntoRaster(TileSet& raster, const RGBABuffer& picture, const CanvasSelection& selection);

}  // namespace lumatel
