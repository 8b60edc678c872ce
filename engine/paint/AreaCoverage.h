// Antialiased coverage of polygons filled with the non-zero winding rule, measured by area: a
// pixel's byte is the part of its square the polygons cover (signed by the edges' direction,
// summed, and capped at the whole square), as the drawing layer's own antialiased fill
// measures it, to within one level, but without its fixed-point grid.
#pragma once

#include <span>
#include <vector>

#include "engine/paint/CoverageMask.h"
#include "platform/graphics/Geometry.h"

namespace lumatel {

// Writes every byte of the mask (y downward, row 0 at the top) and returns the smallest
// rectangle holding the polygons' non-zero coverage ((0, 0, 0, 0) when there is none). With a
// floor, each byte is the larger of the coverage and the floor's byte at that pixel (0 where
// the floor, anchored at the top-left, does not reach). Each polygon closes back to its first
// point; points that are not finite numbers leave their edges out. Rows are filled in bands of
// kMaskRowsPerBand in parallel, and a pixel's value depends only on the polygons and the
// floor, so the bytes do not depend on the number of threads.
IRect fillAreaCoverage(std::span<const std::vector<PointF>> polygons, CoverageMask& mask,
                       const CoverageMask* floor = nullptr);

}  // namespace lumatel
