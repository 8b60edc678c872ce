// The glyphs of the selection modes: a new selection, adding to it, subtracting from it and
// keeping the intersection.
#pragma once

#include <QPainterPath>
#include <optional>
#include <string_view>

namespace lumatel::Symbols {

bool hasSelectionModeGlyph(std::string_view name);

// The glyph of `name` in the box (0, 0, size, size), or none when it is not one of these.
std::optional<QPainterPath> selectionModeGlyph(std::string_view name, qreal size);

}  // namespace lumatel::Symbols
