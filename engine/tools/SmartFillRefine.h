// The refinement of Smart Fill: a randomised nearest-patch search over the hole pixels'
// source offsets, followed by voting of the hole colours.
#pragma once

#include <cstdint>

#include "engine/core/SeededRandom.h"
#include "engine/tools/SmartFillField.h"

namespace lumatel::SmartFill {

// Runs the given number of search-and-vote iterations over the field's hole pixels (in
// ascending order, every other iteration in reverse). `distanceWeight` is the cost of each
// pixel of distance between a pixel and its source. Every hole pixel must already have a valid
// source.
template <class Known>
void refine(Field<Known>& field, int iterations, float distanceWeight, SeededRandom& random);

extern template void refine(Field<std::uint8_t>&, int, float, SeededRandom&);
extern template void refine(Field<float>&, int, float, SeededRandom&);

}  // namespace lumatel::SmartFill
