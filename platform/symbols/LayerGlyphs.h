// The glyphs of the layer list and its toolbar, and of the adjustment kinds.
#pragma once

#include <QPainterPath>
#include <optional>
#include <string_view>

namespace lumatel::Symbols {

bool hasLayerGlyph(std::string_view name);

// The glyph of `name` in the box (0, 0, size, size), or none when it is not one of these.
std::optional<QPainterPath> layerGlyph(std::string_view name, qreal size);

}  // namespace lumatel::Symbols
