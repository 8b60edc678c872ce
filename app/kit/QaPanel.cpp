/*
 * Paints the panel's gradient, its border and then the shadows that fall on it. The order matters,
 * because a later fill would cover the shadows. Theme colours are read at each paint, so a repaint
 * is enough to show a new theme.
 */
#include "app/kit/QaPanel.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/QaroKit.h"

namespace lumatel {

QaPanel::QaPanel(QWidget* content, double radius, double padding, QWidget* parent)
    : KitContainer(content, radius, padding, parent) {}

void QaPanel::paintEvent(QPaintEvent* event) {
  // Without height there is no area for the gradients to span, so shadows are skipped too.
  if (height() <= 0) return;
  const QaKitTheme theme = QaroKitHost::theme();
  QPainter painter(this);
  const QRectF area(rect());
  const KitShape shape = frameShape();
  fillShape(painter, shape,
            topToBottom(area, gradientStops({{0, theme.panelTop}, {1, theme.panelBottom}})));
  strokeInside(painter, shape,
               topToBottom(area, gradientStops({{0, QColor::fromRgbF(1, 1, 1, 0.35f)},
                                                {1, QColor::fromRgbF(0, 0, 0, 0.5f)}})),
               scale());
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
