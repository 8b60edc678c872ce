// Premultiplied bytes back to straight colour in integer arithmetic: each colour byte c of a
// pixel with alpha a > 0 becomes min(255, (c x 255 + a div 2) div a), rounded to nearest and
// capped; a transparent pixel has colour 0. One table look-up per channel in place of a
// division.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/RGBA8.h"

namespace lumatel {

using StraightColorTable = std::array<std::array<std::uint8_t, 256>, 256>;

// table[a][c] is the straight value of colour byte c at alpha a; the row of a = 0 is all 0.
const StraightColorTable& straightColorTable();

// The pixel's straight colour with its alpha kept.
inline RGBA8 straightColor(const RGBA8& premultiplied) {
  const auto& row = straightColorTable()[premultiplied[3]];
  return {row[premultiplied[0]], row[premultiplied[1]], row[premultiplied[2]], premultiplied[3]};
}

}  // namespace lumatel
