// How a new coverage mask combines with the coverage of an existing selection, byte by byte:
// the one loop behind every selection maker.
#pragma once

#include <cstdint>

#include "engine/paint/CoverageMask.h"
#include "engine/paint/SelectionOp.h"

namespace lumatel {

// Writes into `out` (width x height bytes, row-major) the combination of `fresh` (the same
// size) with `existing`, which is read as if cut or padded with 0 at its top-left to that size:
// replace keeps the new byte, add the larger one, subtract and intersect the products
// old x (255 - new) and old x new divided by 255 rounded to nearest. `out` may be `fresh`.
// Rows run in parallel bands.
void combineCoverage(SelectionOp op, const CoverageMask& existing, const std::uint8_t* fresh,
                     std::uint8_t* out, int width, int height);

}  // namespace lumatel
