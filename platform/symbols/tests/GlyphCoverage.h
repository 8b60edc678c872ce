// What the glyph tests ask of a symbol's shape.
#pragma once

#include <QPointF>

#include "platform/symbols/Symbols.h"

namespace lumatel::glyphs {

// True where the symbol drawn in a 100-point box covers the point at (fx, fy) of the box.
inline bool covers(const char* name, qreal fx, qreal fy) {
  return Symbols::path(name, 100).contains(QPointF(fx * 100, fy * 100));
}

}  // namespace lumatel::glyphs
