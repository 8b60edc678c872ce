/*
 * Draws a round button in layers and keeps its selected state in its options. The pixel scale is
 * read once at construction and used for size, painting and shadow alike. A change of selection
 * repaints the button and reports the shadow separately, because castShadows() only describes it.
 */
#include "app/kit/RoundToolButton.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"

namespace lumatel {

RoundToolButton::RoundToolButton(Options options, QWidget* parent)
    : KitButton(QString(), options.help, parent),
      options_(std::move(options)),
      scale_(Kit::scale()) {
  // Rounded to whole pixels: 34 points at a scale of 1.25 are 42.5, which gives 43.
  const int side = static_cast<int>(std::lround(options_.size * scale_));
  setFixedSize(side, side);
  if (options_.action) connect(this, &QAbstractButton::clicked, this, options_.action);
}

void RoundToolButton::setSelected(bool selected) {
  if (selected == options_.selected) return;
  // The flag is set before the shadow is reported, as castShadows() chooses by it.
  options_.selected = selected;
  shadowChanged(this);
  update();
}

std::vector<CastShadow> RoundToolButton::castShadows() const {
  const QPainterPath circle = shape().path();
  // Selected, the shadow is an accent glow centred on the button; otherwise it is dark and drops
  // 1.5 points.
  if (options_.selected) {
    return {{circle, {(Look::current().accent * 0.7).color(), 6 * scale_, QPointF()}}};
  }
  return {{circle, {QColor::fromRgbF(0, 0, 0, 0.45f), 2 * scale_, QPointF(0, 1.5 * scale_)}}};
}

void RoundToolButton::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  const bool selected = options_.selected;
  QPainter painter(this);
  const QRectF area(rect());
  const KitShape face = shape();
  fillShape(painter, face, (selected ? look.accentGlow() : look.chromeSoft()).over(area));
  const KitShape gloss = face.insetBy(2 * scale_);
  fillShape(painter, gloss,
            topToCentre(gloss.rect,
                        gradientStops({{0, QColor::fromRgbF(1, 1, 1, selected ? 0.35f : 0.5f)},
                                       {1, Qt::transparent}})));
  strokeInside(painter, face, look.rim().over(area), scale_);

  const double side = symbolPoints() * scale_;
  const QRectF box(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  const QColor shadow =
      selected ? QColor::fromRgbF(0, 0, 0, 0.5f) : QColor::fromRgbF(1, 1, 1, 0.6f);
  const QColor ink = selected ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.78f);
  // The offset copy goes first, one point lower, so that the ink covers all but its lower edge.
  drawSymbol(painter, options_.symbol, box.translated(0, scale_), shadow);
  drawSymbol(painter, options_.symbol, box, ink);
}

}  // namespace lumatel
