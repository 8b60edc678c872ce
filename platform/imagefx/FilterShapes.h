// The pixel footprints that several filters share.
#pragma once

#include <vector>

namespace lumatel::fx {

// The half-widths of the rows of a disc: entry d (0 <= d <= floor(radius)) is the largest k
// with d^2 + k^2 <= radius^2, so the disc holds every pixel centre within the radius. Empty
// for a radius below 0.
std::vector<int> discHalfWidths(double radius);

}  // namespace lumatel::fx
