// The priority fill of Smart Fill's first level: hole pixels are filled patch by patch, the
// most confident and most structured part of the hole's border first.
#pragma once

#include <cstdint>

#include "engine/core/SeededRandom.h"
#include "engine/tools/SmartFillField.h"

namespace lumatel::SmartFill {

// Fills every hole pixel of the field and gives each one a valid source centre; returns the
// number of passes (patches placed). The field needs at least one valid centre.
template <class Known>
std::int64_t orderFill(Field<Known>& field, SeededRandom& random);

extern template std::int64_t orderFill(Field<std::uint8_t>&, SeededRandom&);
extern template std::int64_t orderFill(Field<float>&, SeededRandom&);

}  // namespace lumatel::SmartFill
