// A layer mask as the grey picture a filter can run on, and a filtered grey picture back in the
// mask's form. White is visible, black hidden; the mask keeps the hidden amount in its alpha.
#pragma once

#include "engine/core/RGBABuffer.h"
#include "engine/core/TileGrid.h"
#include "engine/core/TileSet.h"

namespace lumatel {

// A canvas-sized opaque picture whose every pixel is (v, v, v, 255), v being 255 minus the
// mask's hidden amount there: 255 where the mask has no tile or does not reach.
RGBABuffer maskGrayPicture(const TileSet& mask, const TileGrid& canvas);

// The hidden amount m = 255 - red of every pixel, stored in all four bytes; green, blue and
// alpha are not read.
RGBABuffer grayToMask(const RGBABuffer& gray);

}  // namespace lumatel
