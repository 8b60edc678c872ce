/*
 * Builds plain painter paths that glyph functions combine into marks, and places finished paths
 * within a glyph's box. An open line has no width of its own until stroked gives it one, and
 * capsule takes that same step. The shape helpers ask for the non-zero fill rule, while united
 * leaves the rule to its inputs and Qt. No state is kept between calls.
 */
#include "platform/symbols/GlyphPaths.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace lumatel::Symbols {

QPainterPath stroked(const QPainterPath& line, qreal width, bool square) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(square ? Qt::FlatCap : Qt::RoundCap);
  stroker.setJoinStyle(square ? Qt::MiterJoin : Qt::RoundJoin);
  QPainterPath area = stroker.createStroke(line);
  // A stroke's outline can overlap itself, and the default odd-even rule would show those overlaps
  // as holes.
  area.setFillRule(Qt::WindingFill);
  return area;
}

QPainterPath united(std::initializer_list<QPainterPath> parts) {
  QPainterPath all;
  for (const QPainterPath& part : parts) all = all.isEmpty() ? part : all.united(part);
  return all;
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
  QPainterPath line;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      line.moveTo(point);
      first = false;
    } else {
      line.lineTo(point);
    }
  }
  return line;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  QPolygonF corners(points);
  // front() needs at least one point, so the list must not be empty.
  corners << corners.front();
  area.addPolygon(corners);
  return area;
}

QPainterPath disc(QPointF centre, qreal radius) {
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  area.addEllipse(centre, radius, radius);
  return area;
}

QPainterPath ellipse(const QRectF& rect) {
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  area.addEllipse(rect);
  return area;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  area.addRoundedRect(rect, radius, radius);
  return area;
}

QPainterPath capsule(QPointF a, QPointF b, qreal width) {
  QPainterPath line;
  line.moveTo(a);
  line.lineTo(b);
  return stroked(line, width);
}

QPainterPath drop(QPointF centre, qreal radius) {
  const qreal x = centre.x(), y = centre.y(), r = radius;
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  area.moveTo(x, y - 2 * r);
  area.cubicTo(x + 0.3 * r, y - 1.45 * r, x + r, y - 0.85 * r, x + r, y);
  // A negative sweep runs clockwise: from the right of the circle, under it, to the left.
  area.arcTo(QRectF(x - r, y - r, 2 * r, 2 * r), 0, -180);
  area.cubicTo(x - r, y - 0.85 * r, x - 0.3 * r, y - 1.45 * r, x, y - 2 * r);
  area.closeSubpath();
  return area;
}

QPainterPath turned(const QPainterPath& path, qreal side, qreal degrees) {
  QTransform turn;
  // Qt applies the last of these steps to the points first: centre to origin, turn, then back.
  turn.translate(side / 2, side / 2);
  turn.rotate(degrees);
  turn.translate(-side / 2, -side / 2);
  return turn.map(path);
}

QPainterPath onDiagonal(const QPainterPath& local, qreal side, qreal reach) {
  const qreal length = reach * side;
  QTransform lay;
  // Points meet these steps in reverse order. With side 100 and reach 0.8, x = 0 lands near (21.7,
  // 78.3).
  lay.translate(side / 2, side / 2);
  lay.rotate(-45);
  lay.translate(-length / 2, 0);
  lay.scale(length, length);
  return lay.map(local);
}

}  // namespace lumatel::Symbols
