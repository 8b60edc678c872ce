#include "app/window/EmptyState.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitFonts.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/Look.h"
#include "app/kit/LookText.h"

namespace lumatel {

EmptyState::EmptyState(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("emptyState");
  const double scale = Kit::scale();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(14, scale));
  column->addWidget(new LogoBadge(92), 0, Qt::AlignHCenter);
  column->addWidget(
      new LookText(QStringLiteral("Lumatel"), qaFont(28, FontWeight::heavy, scale), &Look::text), 0,
      Qt::AlignHCenter);
  column->addWidget(
      new LookText(QStringLiteral("Layered photo editing, compositing and retouching"),
                   qaFont(14, FontWeight::medium, scale), &Look::dim),
      0, Qt::AlignHCenter);
}

void EmptyState::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
