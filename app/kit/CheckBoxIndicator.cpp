/*
 * Paints a check box in two layers: a rounded square whose colours follow the state, then a white
 * mark if it is on or partly on. The painter's state is saved first and restored at the end, so
 * the dimming and pens do not leak out.
 */
#include "app/kit/CheckBoxIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "app/kit/Look.h"

namespace lumatel {

void paintCheckBoxIndicator(QPainter& painter, const QStyleOption& option, double scale) {
  const Look look = Look::current();
  const QStyle::State state = option.state;
  // The partly checked state counts as ticked, so it gets the accent fill too, and only its mark
  // differs.
  const bool ticked = (state & (QStyle::State_On | QStyle::State_NoChange)) != 0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (!(state & QStyle::State_Enabled)) painter.setOpacity(0.45);

  // A square in the middle of the rectangle, its outline on whole pixels so it draws crisp.
  const double line = std::max(1.0, std::round(scale));
  const int side = std::min(option.rect.width(), option.rect.height());
  const QRectF square(option.rect.x() + (option.rect.width() - side) / 2,
                      option.rect.y() + (option.rect.height() - side) / 2, side, side);
  // The pen is centred on its path, so half a line of inset puts the outline's outer edge on the
  // square: a 2-pixel line moves in by 1.
  const QRectF edge = square.adjusted(line / 2, line / 2, -line / 2, -line / 2);
  const double radius = 3 * scale;

  QColor fill = (ticked ? look.accent : look.well).color();
  if (state & QStyle::State_Sunken) fill = fill.lighter(130);
  const QColor outline = (ticked ? look.accent : look.controlOutline()).color();
  painter.setPen(QPen(outline, line));
  painter.setBrush(fill);
  painter.drawRoundedRect(edge, radius, radius);

  if (ticked) {
    QPainterPath mark;
    // Partly checked shows a level dash; in a 20-pixel square it runs from 5.6 to 14.4.
    if (state & QStyle::State_NoChange) {
      mark.moveTo(square.left() + 0.28 * side, square.center().y());
      mark.lineTo(square.right() - 0.28 * side, square.center().y());
    } else {
      mark.moveTo(square.left() + 0.25 * side, square.top() + 0.52 * side);
      mark.lineTo(square.left() + 0.43 * side, square.top() + 0.70 * side);
      mark.lineTo(square.left() + 0.76 * side, square.top() + 0.32 * side);
    }
    painter.setPen(
        QPen(Qt::white, std::max(1.5, 1.6 * scale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
  }
  painter.restore();
}

}  // namespace lumatel
