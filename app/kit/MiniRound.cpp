/*
 * Draws a fixed-size disc with a rim and a centred symbol, sized by the interface scale read once
 * at construction. Colours are looked up at each paint, so a repaint picks up a changed look.
 */
#include "app/kit/MiniRound.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"

namespace lumatel {

MiniRound::MiniRound(Options options, QWidget* parent)
    : KitButton(QString(), options.help, parent),
      options_(std::move(options)),
      scale_(Kit::scale()) {
  const int side = static_cast<int>(std::lround(22 * scale_));
  setFixedSize(side, side);
  // An empty std::function throws when called, so it is not connected. The member is used because
  // the parameter has been moved from.
  if (options_.action) connect(this, &QAbstractButton::clicked, this, options_.action);
}

QColor MiniRound::symbolColor() const {
  const Look look = Look::current();
  // Off wins over the tint, which counts only while on.
  if (!options_.on) return (look.dim * 0.5).color();
  return options_.tint.value_or(look.text.color());
}

void MiniRound::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  if (isDown()) painter.setOpacity(0.6);  // the plain style's only reaction to a press
  const QRectF area(rect());
  const KitShape circle = KitShape::circle(area);
  fillShape(painter, circle,
            topToBottom(area, gradientStops({{0, look.raised.color()}, {1, look.deep.color()}})));
  strokeInside(painter, circle, look.rim().over(area), 0.8 * scale_);
  const double side = 10.5 * scale_;
  drawSymbol(painter, options_.symbol,
             QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
             symbolColor());
}

}  // namespace lumatel
