/*
 * Paints the base colour first, then the translucent sheen and glow over it. The static paint()
 * takes theme and scale as arguments, so the same background can be drawn without a widget.
 * paintEvent() gives it the current theme but the scale taken at construction.
 */
#include "app/kit/QaWindowBackground.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/QaroKit.h"

namespace lumatel {

QaWindowBackground::QaWindowBackground(QWidget* parent) : QWidget(parent), scale_(Kit::scale()) {}

void QaWindowBackground::paint(QPainter& painter, const QRectF& area, const QaKitTheme& theme,
                               double scale) {
  painter.save();
  painter.fillRect(area, theme.bg);
  painter.fillRect(area, topToBottom(area, evenStops({withOpacity(Qt::white, 0.07), Qt::transparent,
                                                      withOpacity(Qt::black, 0.25)})));
  // The radii depend on the scale, not on the area's size: at scale 1.5 they are 15 and 1050.
  painter.fillRect(
      area,
      radialGradient(area.topLeft(), 10 * scale, 700 * scale,
                     gradientStops({{0, withOpacity(theme.accent, 0.18)}, {1, Qt::transparent}})));
  painter.restore();
}

void QaWindowBackground::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paint(painter, rect(), QaroKitHost::theme(), scale_);
  // Last, so that the background's layers do not cover the shadows.
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
