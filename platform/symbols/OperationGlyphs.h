// The symbols of the operation sheets: export, the two resizes, skin smoothing, refining a
// selection, recovery and the anchor grid's circles.
#pragma once

#include "platform/symbols/GlyphPaths.h"

namespace lumatel::Symbols {

std::span<const GlyphEntry> operationGlyphs();

}  // namespace lumatel::Symbols
