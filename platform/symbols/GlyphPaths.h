// The drawing helpers the glyphs share: a unit box scaled to the glyph's size, stroked lines
// turned into fillable areas, and the few shapes several glyphs are built from.
#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <initializer_list>
#include <span>
#include <string_view>

namespace lumatel::Symbols {

// Measures given as fractions of a square box of side `side`.
struct Box {
  qreal side;

  QPointF at(qreal x, qreal y) const { return {x * side, y * side}; }
  QRectF rect(qreal x, qreal y, qreal w, qreal h) const {
    return {x * side, y * side, w * side, h * side};
  }
  qreal length(qreal fraction) const { return fraction * side; }
};

// A glyph's name and how it is drawn in a box of a given side.
struct GlyphEntry {
  std::string_view name;
  QPainterPath (*draw)(qreal side);
};

// A line turned into the area it covers at `width`: round caps and joins, or flat caps and
// mitred joins for square-cornered marks.
QPainterPath stroked(const QPainterPath& line, qreal width, bool square = false);
// The union of the parts; boolean results keep the fill rule Qt gives them, which cut-out
// glyphs need (forcing the non-zero rule would fill their holes again).
QPainterPath united(std::initializer_list<QPainterPath> parts);
// A polyline through the points.
QPainterPath polyline(std::initializer_list<QPointF> points);
// A closed polygon, filled.
QPainterPath polygon(std::initializer_list<QPointF> points);
QPainterPath disc(QPointF centre, qreal radius);
QPainterPath ellipse(const QRectF& rect);
QPainterPath roundedRect(const QRectF& rect, qreal radius);
// A capsule along the segment from `a` to `b`, `width` across.
QPainterPath capsule(QPointF a, QPointF b, qreal width);
// A drop standing on its round end: the circle at `centre` with a point `radius` x 2 above it.
QPainterPath drop(QPointF centre, qreal radius);
// The path turned by `degrees` (clockwise on screen) about the centre of a box of `side`.
QPainterPath turned(const QPainterPath& path, qreal side, qreal degrees);
// A shape drawn along a horizontal axis from x = 0 to x = 1 (y across it, 0 on the axis),
// laid on the box's diagonal from its lower left (x = 0) to its upper right, `reach` of the
// box's side long.
QPainterPath onDiagonal(const QPainterPath& local, qreal side, qreal reach);

// The glyphs of the 27 editing tools, those of the window's chrome and the selection modes.
std::span<const GlyphEntry> toolGlyphs();
std::span<const GlyphEntry> chromeGlyphs();
std::span<const GlyphEntry> selectionModeGlyphs();

}  // namespace lumatel::Symbols
