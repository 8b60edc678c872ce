/*
 * Computes the whole 256 x 256 table inside the first call and returns the same constant table by
 * reference from then on.
 */
#include "engine/core/StraightColor.h"

#include <algorithm>

namespace lumatel {

const StraightColorTable& straightColorTable() {
  static const StraightColorTable table = [] {
    StraightColorTable t{};
    // Starts at 1 because a = 0 would divide by zero; t{} has already set that row to 0.
    for (int a = 1; a < 256; ++a) {
      for (int c = 0; c < 256; ++c) {
        t[a][c] = static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace lumatel
