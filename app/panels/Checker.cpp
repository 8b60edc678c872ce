/*
 * Paints a light ground and then the dark cells over it, relying on the clip to cut cells that
 * cross the right or bottom edge.
 */
#include "app/panels/Checker.h"

#include <QPainter>

namespace lumatel {

void paintChecker(QPainter& painter, const QRectF& area, double scale) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
  const QColor dark = QColor::fromRgbF(0.68f, 0.68f, 0.68f);
  const double cell = 5 * scale;
  const double w = area.width(), h = area.height();
  for (double y = 0; y < h; y += cell) {
    // The added 0.5 absorbs rounding built up in y: a quotient of 2.9999 still counts as row 3.
    const bool odd = static_cast<long>(y / cell + 0.5) % 2 == 1;
    for (double x = odd ? cell : 0; x < w; x += 2 * cell) {
      painter.fillRect(QRectF(area.left() + x, area.top() + y, cell, cell), dark);
    }
  }
  painter.restore();
}

}  // namespace lumatel
