// Symbol images by name: each is a path in a square box, filled with the rule it carries.
#pragma once

#include <QPainterPath>
#include <string_view>

namespace lumatel::Symbols {

// True when the name has a glyph of its own.
bool has(std::string_view name);

// The glyph of `name` in the box (0, 0, size, size), ready to fill as it is (the path carries
// its fill rule: glyphs made by cutting one outline from another need theirs). An
// unknown name gives a placeholder frame, so a missing symbol shows instead of vanishing.
QPainterPath path(std::string_view name, qreal size);

}  // namespace lumatel::Symbols
