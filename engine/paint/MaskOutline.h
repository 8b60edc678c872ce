// The edge of a coverage mask as a path along pixel borders, for drawing a selection's
// marching ants around what a combined or computed mask really selects.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/core/IRect.h"
#include "engine/paint/CoverageMask.h"
#include "platform/graphics/Path.h"

namespace lumatel {

// An outline of more corners than this is not traced: stroking it for the display would cost
// more than it shows, and its path would take more memory than the mask.
inline constexpr std::size_t kMaxOutlineCorners = std::size_t{1} << 20;

// The border of the pixels covered at least half (at least 128), or of every covered pixel
// when none is covered that much, as closed polygons in canvas pixel coordinates (y downward):
// outer edges run clockwise on screen and the edges of holes counter-clockwise, so filling the
// outline with the non-zero rule gives back exactly those pixels. `bounds` must hold every
// non-zero byte. Nothing when the outline has more than kMaxOutlineCorners corners.
std::optional<Path> traceOutline(const CoverageMask& mask, const IRect& bounds);

}  // namespace lumatel
