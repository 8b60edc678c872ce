/*
 * Draws the maker's initialism in capitals on a capsule, with the glow behind the text and a thin
 * outline in front.
 */
#include "app/kit/QaroPill.h"

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/Look.h"
#include "app/kit/QaroMaker.h"

namespace lumatel {

QaroPill::QaroPill(QWidget* parent)
    : PaintedText(QaroMaker::initialism().toUpper(), QaroMaker::initialism().toUpper(),
                  tracked(qaFont(10, FontWeight::black), 1), QMarginsF(8, 2.5, 8, 2.5), parent),
      scale_(Kit::scale()) {}

void QaroPill::paintBehind(QPainter& painter, const QRectF& area) {
  fillShape(painter, KitShape::capsule(area), Look::current().accentGlow().over(area));
}

void QaroPill::paintInFront(QPainter& painter, const QRectF& area) {
  // The scale is the one read at construction; at 1.25 the line is 1 pixel wide.
  strokeInside(painter, KitShape::capsule(area), QColor::fromRgbF(1, 1, 1, 0.4f), 0.8 * scale_);
}

}  // namespace lumatel
