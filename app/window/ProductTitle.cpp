#include "app/window/ProductTitle.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/Look.h"

namespace lumatel {

namespace {
constexpr double kShadowDrop = 1.5;  // points
}

ProductTitle::ProductTitle(double points, QWidget* parent)
    : QWidget(parent), font_(qaFont(points, FontWeight::heavy)), scale_(Kit::scale()) {
  setObjectName("productTitle");
  setAccessibleName(text());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPainterPath ProductTitle::letters() const {
  QPainterPath path;
  path.addText(QPointF(0, QFontMetricsF(font_).ascent()), font_, text());
  path.setFillRule(Qt::WindingFill);
  return path;
}

qreal ProductTitle::lineHeight() const { return QFontMetricsF(font_).height(); }

// The shadow takes no room of its own, as a shadow never does: the name has no descenders, so
// its drop stays within the line.
QSize ProductTitle::sizeHint() const {
  return Kit::pixels(textPoints(font_, text(), scale_), scale_);
}

void ProductTitle::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = letters();
  painter.fillPath(shape.translated(0, kShadowDrop * scale_), QColor::fromRgbF(0, 0, 0, 0.7f));
  const QRectF line(0, 0, width(), lineHeight());
  painter.fillPath(shape, topToBottom(line, evenStops({Qt::white, look.metalHi.color(),
                                                       (look.metalHi * 0.8).color()})));
}

}  // namespace lumatel
