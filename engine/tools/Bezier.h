// The bicubic patch of a warp's 4 x 4 control net.
#pragma once

#include <span>

#include "platform/graphics/Geometry.h"

namespace lumatel::Bezier {

// The point of the tensor-product cubic Bernstein patch at (u, v), both 0 ... 1: the sum over
// rows j and then columns i of B_i(u) B_j(v) net[j * 4 + i]. Only the net's four corners lie on
// the patch; a net spaced evenly at thirds over a rectangle gives the bilinear point. A net of
// fewer than 16 points gives (0, 0).
PointF patch(std::span<const PointF> net, double u, double v);

}  // namespace lumatel::Bezier
