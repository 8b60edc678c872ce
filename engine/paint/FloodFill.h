// The flood-fill region behind the paint bucket: the pixels whose premultiplied bytes lie within
// a tolerance of the seed's, either the 4-connected region around the seed or every such pixel,
// grown by one-pixel passes. The samples are read tile by tile where they lie.
#pragma once

#include <cstdint>

#include "engine/core/IRect.h"
#include "engine/core/TileGrid.h"
#include "engine/paint/CoverageMask.h"
#include "engine/paint/FillOptions.h"
#include "engine/paint/TileSamplers.h"

namespace lumatel {

struct FillRegion {
  CoverageMask mask;  // canvas-sized, 255 in the region and 0 elsewhere
  IRect bounds;       // the smallest rectangle holding the region
};

// The region of a seed on the canvas of the grid.
FillRegion floodFillRegion(const TileGrid& grid, const TileSampler& sample, int seedX, int seedY,
                           const FillOptions& options);

}  // namespace lumatel
