/*
 * Draws a static ring mark whose pixel size and scale are fixed when it is built. It starts
 * hidden, and its owner shows and hides it.
 */
#include "app/kit/BusyMark.h"

#include <QPainter>

#include "app/kit/KitScale.h"
#include "app/kit/Look.h"

namespace lumatel {

BusyMark::BusyMark(double points, QWidget* parent)
    : QWidget(parent), side_(Kit::pixels(points, Kit::scale())), scale_(Kit::scale()) {
  setFixedSize(side_, side_);
  QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(QStringLiteral("Updating"));
  hide();
}

void BusyMark::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = 2 * scale_;
  // The pen straddles the path by half its width, so this inset keeps the whole stroke inside the
  // widget.
  const QRectF ring = QRectF(rect()).adjusted(width, width, -width, -width);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen((look.dim * 0.35).color(), width));
  painter.drawEllipse(ring);
  // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock.
  painter.setPen(QPen(look.accent.color(), width, Qt::SolidLine, Qt::RoundCap));
  // Starts at twelve o'clock and runs clockwise to nine, leaving the upper left quarter faint.
  painter.drawArc(ring, 90 * 16, -270 * 16);
}

}  // namespace lumatel
