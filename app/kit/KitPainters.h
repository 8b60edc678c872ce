// The kit's drawing vocabulary over QPainter: shapes (capsules, circles, rounded rectangles),
// fills with colours and gradients, borders drawn inside a shape, text with a hard shadow and
// antialiased clips. All measures are device pixels.
#pragma once

#include <QColor>
#include <QGradient>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QFont;

namespace lumatel {

// A shape the chrome is drawn from. Rounded rectangles have circular corners (the continuous
// corner style of the design, close enough at these sizes), limited to half the shorter side.
struct KitShape {
  enum class Kind { rectangle, roundedRectangle, capsule, circle };

  Kind kind = Kind::rectangle;
  QRectF rect;
  qreal radius = 0;

  static KitShape rectangle(const QRectF& rect) { return {Kind::rectangle, rect, 0}; }
  static KitShape roundedRect(const QRectF& rect, qreal radius) {
    return {Kind::roundedRectangle, rect, radius};
  }
  static KitShape capsule(const QRectF& rect) { return {Kind::capsule, rect, 0}; }
  // The largest circle centred in `rect`.
  static KitShape circle(const QRectF& rect) { return {Kind::circle, rect, 0}; }

  // The outline, filled with the non-zero rule.
  QPainterPath path() const;
  // The same kind of shape `d` inside this one on every side (corner radii shrink with it).
  KitShape insetBy(qreal d) const;
};

// Colour `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

// Stops from colour and location pairs.
QGradientStops gradientStops(std::initializer_list<std::pair<qreal, QColor>> stops);
// The same colours evenly spaced from 0 to 1.
QGradientStops evenStops(std::initializer_list<QColor> colors);

// A gradient from the centre of the top edge of `rect` to the centre of its bottom edge.
QLinearGradient topToBottom(const QRectF& rect, const QGradientStops& stops);
// The same, ending at the vertical centre; the lower half keeps the last colour.
QLinearGradient topToCentre(const QRectF& rect, const QGradientStops& stops);
// A radial gradient around `centre` from `startRadius` (first stop) to `endRadius` (last
// stop), padded inside and outside: Qt's extended form with the focal circle as the start.
QRadialGradient radialGradient(QPointF centre, qreal startRadius, qreal endRadius,
                               const QGradientStops& stops);

// Fills `shape`, antialiased.
void fillShape(QPainter& painter, const KitShape& shape, const QBrush& brush);
// A border of `width` lying wholly inside `shape`: the shape inset by half the width, stroked.
void strokeInside(QPainter& painter, const KitShape& shape, const QBrush& brush, qreal width);
// Restricts painting to `shape` with an antialiased edge (a painter-path clip; widget masks
// are aliased).
void clipToShape(QPainter& painter, const KitShape& shape);

// Draws `text` in `rect` with `flags`, first in `shadow` moved by `offset` (a hard shadow, no
// blur), then in `color`.
void drawTextWithShadow(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                        const QFont& font, const QColor& color, const QColor& shadow,
                        QPointF offset);

}  // namespace lumatel
