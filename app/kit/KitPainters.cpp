/*
 * Turns shapes into painter paths and draws fills, borders, clips and shadowed text. Filling,
 * stroking and clipping all take their outline from KitShape::path(), so they follow the same edge
 * for the same shape. The fill, border and text helpers restore the painter's state, while
 * clipToShape leaves its clip in force for the drawing that follows.
 */
#include "app/kit/KitPainters.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace lumatel {

QPainterPath KitShape::path() const {
  QPainterPath outline;
  outline.setFillRule(Qt::WindingFill);
  // An inset deeper than the shape leaves a negative size, and the empty outline then draws
  // nothing.
  if (rect.width() <= 0 || rect.height() <= 0) return outline;
  const qreal shortSide = std::min(rect.width(), rect.height());
  switch (kind) {
    case Kind::rectangle:
      outline.addRect(rect);
      break;
    case Kind::roundedRectangle: {
      // A radius of 30 on a 100 by 20 shape is limited to 10, which rounds the short ends fully.
      const qreal r = std::clamp(radius, 0.0, shortSide / 2);
      outline.addRoundedRect(rect, r, r);
      break;
    }
    case Kind::capsule:
      outline.addRoundedRect(rect, shortSide / 2, shortSide / 2);
      break;
    case Kind::circle: {
      const qreal r = shortSide / 2;
      outline.addEllipse(rect.center(), r, r);
      break;
    }
  }
  return outline;
}

KitShape KitShape::insetBy(qreal d) const {
  KitShape inner = *this;
  inner.rect = rect.adjusted(d, d, -d, -d);
  // Radius 8 inset by 2 becomes 6, which keeps the corners concentric; an inset past the radius
  // leaves square corners. Capsules and circles need no change here, as path() derives their
  // radius from the smaller rectangle.
  if (kind == Kind::roundedRectangle) inner.radius = std::max<qreal>(0, radius - d);
  return inner;
}

QColor withOpacity(QColor color, qreal opacity) {
  // Scales the alpha the colour already has: 0.5 at opacity 0.5 becomes 0.25.
  color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
  return color;
}

QGradientStops gradientStops(std::initializer_list<std::pair<qreal, QColor>> stops) {
  QGradientStops result;
  for (const auto& [at, color] : stops) result.append({at, color});
  return result;
}

QGradientStops evenStops(std::initializer_list<QColor> colors) {
  QGradientStops result;
  // Three colours land at 0, 0.5 and 1. The minimum of 1 avoids dividing by zero for a single
  // colour, which then sits at 0.
  const qreal last = std::max<qreal>(1, static_cast<qreal>(colors.size()) - 1);
  qreal i = 0;
  for (const QColor& color : colors) result.append({i++ / last, color});
  return result;
}

QLinearGradient topToBottom(const QRectF& rect, const QGradientStops& stops) {
  QLinearGradient gradient(QPointF(rect.center().x(), rect.top()),
                           QPointF(rect.center().x(), rect.bottom()));
  gradient.setStops(stops);
  return gradient;
}

QLinearGradient topToCentre(const QRectF& rect, const QGradientStops& stops) {
  QLinearGradient gradient(QPointF(rect.center().x(), rect.top()), rect.center());
  gradient.setStops(stops);
  return gradient;
}

QRadialGradient radialGradient(QPointF centre, qreal startRadius, qreal endRadius,
                               const QGradientStops& stops) {
  // An end radius below the start is raised to it, so the outer circle is never smaller than the
  // focal one.
  QRadialGradient gradient(centre, std::max(endRadius, startRadius), centre,
                           std::max<qreal>(0, startRadius));
  gradient.setStops(stops);
  return gradient;
}

void fillShape(QPainter& painter, const KitShape& shape, const QBrush& brush) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawPath(shape.path());
  painter.restore();
}

void strokeInside(QPainter& painter, const KitShape& shape, const QBrush& brush, qreal width) {
  if (width <= 0) return;  // never a cosmetic pen
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(shape.insetBy(width / 2).path());
  painter.restore();
}

// The clip can only narrow one already set. Callers save the painter before and restore it after
// to end the clip.
void clipToShape(QPainter& painter, const KitShape& shape) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(shape.path(), Qt::IntersectClip);
}

void drawTextWithShadow(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                        const QFont& font, const QColor& color, const QColor& shadow,
                        QPointF offset) {
  painter.save();
  painter.setFont(font);
  // A fully transparent shadow skips the extra text pass.
  if (shadow.alpha() > 0) {
    painter.setPen(shadow);
    painter.drawText(rect.translated(offset), flags, text);
  }
  painter.setPen(color);
  painter.drawText(rect, flags, text);
  painter.restore();
}

}  // namespace lumatel
