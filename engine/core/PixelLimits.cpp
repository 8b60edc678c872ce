/*
 * Refuses pixel sizes that are negative or beyond the limits, before callers allocate or narrow
 * them.
 */
#include "engine/core/PixelLimits.h"

namespace lumatel {

void checkPixelSize(std::int64_t width, std::int64_t height) {
  if (width < 0 || height < 0) {
    throw PixelSizeError("A picture cannot have a negative size (" + std::to_string(width) + " × " +
                         std::to_string(height) + ").");
  }
  // Sides are tested first, so the product is at most 2^40 and cannot overflow.
  if (width > kMaxPixelSide || height > kMaxPixelSide || width * height > kMaxPixelCount) {
    throw PixelSizeError(width, height);
  }
}

}  // namespace lumatel
