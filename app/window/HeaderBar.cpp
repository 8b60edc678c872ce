#include "app/window/HeaderBar.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

#include "app/kit/BrushedGrain.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/Look.h"
#include "app/kit/LookText.h"

namespace lumatel {

HeaderBar::HeaderBar(LumatelModel&, QWidget* parent) : QWidget(parent), scale_(Kit::scale()) {
  setObjectName("headerBar");
  // The 42-point badge inside 8 points above and below.
  setFixedHeight(Kit::pixels(58, scale_));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Kit::pixels(14, scale_), Kit::pixels(8, scale_), Kit::pixels(14, scale_),
                          Kit::pixels(8, scale_));
  row->setSpacing(Kit::pixels(12, scale_));
  row->addWidget(new LogoBadge(42));
  row->addWidget(
      new LookText(QStringLiteral("Lumatel"), qaFont(21, FontWeight::heavy, scale_), &Look::text));
  row->addStretch(1);
}

void HeaderBar::paintEvent(QPaintEvent* event) {
  const Look look = Look::current();
  QPainter painter(this);
  const QRectF area(rect());
  painter.fillRect(area, topToBottom(area, gradientStops({{0, (look.raised * 0.95).color()},
                                                          {1, look.deep.color()}})));
  painter.save();
  painter.setOpacity(0.04);
  BrushedGrain::paint(painter, area.size(), scale_);
  painter.restore();
  const double edge = 1 * scale_;
  const QRectF line(0, area.height() - edge, area.width(), edge);
  painter.fillRect(line, look.rim().over(line));
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
