/*
 * Computes a disc's row half-widths from a square root, corrected in whole numbers; radius 2.5
 * gives 2, 2, 1.
 */
#include "platform/imagefx/FilterShapes.h"

#include <cmath>

namespace lumatel::fx {

std::vector<int> discHalfWidths(double radius) {
  std::vector<int> halves;
  // Negated so that NaN also returns empty, before the cast to int, which would be undefined for
  // it.
  if (!(radius >= 0)) return halves;
  const int R = static_cast<int>(std::floor(radius));
  const double squared = radius * radius;
  for (int d = 0; d <= R; ++d) {
    int k = static_cast<int>(std::floor(std::sqrt(squared - static_cast<double>(d) * d)));
    // Guard the square root's rounding at exact squares.
    while (static_cast<double>(k + 1) * (k + 1) + static_cast<double>(d) * d <= squared) ++k;
    while (k > 0 && static_cast<double>(k) * k + static_cast<double>(d) * d > squared) --k;
    halves.push_back(k);
  }
  return halves;
}

}  // namespace lumatel::fx
