// The one-line description under a layer's name in the layer list, and the whole percentages
// the panel shows.
#pragma once

#include <cstdint>
#include <string>

#include "engine/document/LumatelLayer.h"

namespace lumatel {

// The fraction as a whole percentage, halves away from zero (0.125 gives 13, 0.505 gives 51).
std::int64_t wholePercent(double fraction);

// What the layer is: its kind word (the adjustment's name, or "Group (n)" with the number of
// direct children), then " · " and the blend mode unless normal, then " · " and the opacity in
// per cent when below 0.999. Fill opacity is never shown.
std::string kindText(const LumatelLayer& layer);

}  // namespace lumatel
