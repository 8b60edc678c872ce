// The two halves of sky selection: the sky grown on the sample grid and brought back to full
// size, and its closing and softening, which sky selection runs only on the rows where they
// can change anything.
#pragma once

#include <span>

#include "engine/core/RGBABuffer.h"
#include "engine/tools/SelectionMask.h"

namespace lumatel::SelectionTools {

struct GrownSky {
  SelectionMask mask;  // 255 on the grown sky, 0 elsewhere, constant over each sample's block
  int step;            // the grid's step s
};

GrownSky grownSky(const RGBABuffer& picture);

// Maximum then minimum of radius 2 x step, then a Gaussian of deviation step, each a mask pass
// over the whole width x height mask.
SelectionMask closeAndSoften(std::span<const std::uint8_t> mask, int width, int height, int step);

}  // namespace lumatel::SelectionTools
