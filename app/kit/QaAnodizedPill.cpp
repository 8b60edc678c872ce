/*
 * Adds a capsule fill and a light outline to the text its base class draws, through the hooks
 * called before and after the text.
 */
#include "app/kit/QaAnodizedPill.h"

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"

namespace lumatel {

QaAnodizedPill::QaAnodizedPill(const QString& text, const QColor& color, QWidget* parent)
    : PaintedText(text, text, tracked(qaFont(10, FontWeight::heavy), 0.6), QMarginsF(9, 3, 9, 3),
                  parent),
      color_(color),
      scale_(Kit::scale()) {}

// The size does not depend on the colour, so a repaint is enough.
void QaAnodizedPill::setColor(const QColor& color) {
  color_ = color;
  update();
}

void QaAnodizedPill::paintBehind(QPainter& painter, const QRectF& area) {
  // The same colour fades from 0.95 opacity at the top to 0.55 at the bottom.
  fillShape(painter, KitShape::capsule(area),
            topToBottom(area, gradientStops({{0, withOpacity(color_, 0.95)},
                                             {1, withOpacity(color_, 0.55)}})));
}

void QaAnodizedPill::paintInFront(QPainter& painter, const QRectF& area) {
  strokeInside(painter, KitShape::capsule(area), QColor::fromRgbF(1, 1, 1, 0.35f), 0.8 * scale_);
}

}  // namespace lumatel
