// The glyphs of the sheets and the history panel: the new picture's page and the snapshot's
// camera.
#pragma once

#include <span>

#include "platform/symbols/GlyphPaths.h"

namespace lumatel::Symbols {

std::span<const GlyphEntry> sheetGlyphs();

}  // namespace lumatel::Symbols
