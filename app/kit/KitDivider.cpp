/*
 * Paints a translucent line in the palette's text colour, with its inset and thickness fixed at
 * construction.
 */
#include "app/kit/KitDivider.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitScale.h"

namespace lumatel {

KitDivider::KitDivider(double inset, QWidget* parent)
    : QWidget(parent), inset_(static_cast<int>(std::lround(inset * Kit::scale()))) {
  // At scale 0.4 the rounding gives 0, so the minimum keeps the line visible.
  setFixedHeight(std::max(1, static_cast<int>(std::lround(Kit::scale()))));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KitDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor line = palette().color(QPalette::WindowText);
  line.setAlphaF(0.2f);
  painter.fillRect(QRect(inset_, 0, std::max(0, width() - 2 * inset_), height()), line);
}

}  // namespace lumatel
