/*
 * Paints a well in layers: the colour and shadows on the widget itself, then the content, then a
 * child that strokes the border on top. Fill, border and clip all derive from frameShape(), so
 * they follow one outline. A resize places the border first and then hands the content its new
 * clip.
 */
#include "app/kit/LumatelWell.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include "app/kit/KitPainters.h"
#include "app/kit/Look.h"

namespace lumatel {
namespace {

// The border in front of the content.
class WellBorder : public QWidget {
 public:
  explicit WellBorder(LumatelWell* well) : QWidget(well), well_(well) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (height() <= 0) return;
    const Look look = Look::current();
    QPainter painter(this);
    const QRectF area(rect());
    const LookGradient edge{{{0, LookColor{0, 0, 0, 0.9}}, {1, look.metalMid * 0.55}}};
    strokeInside(painter, well_->frameShape(), edge.over(area), 2 * well_->scale());
  }

 private:
  LumatelWell* well_;
};

}  // namespace

LumatelWell::LumatelWell(QWidget* content, double radius, QWidget* parent)
    : KitContainer(content, radius, 0, parent), border_(new WellBorder(this)) {
  border_->raise();
}

void LumatelWell::paintEvent(QPaintEvent* event) {
  if (height() <= 0) return;
  QPainter painter(this);
  fillShape(painter, frameShape(), Look::current().well.color());
  paintShadows(painter, this, event->rect());
}

void LumatelWell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  border_->setGeometry(rect());
  // Siblings paint in stacking order, so content above the border would cover it.
  border_->raise();
  if (content() == nullptr) return;
  // The content fills the well, so the outline in the well's coordinates is also its own.
  const QPainterPath shape = outline();
  // WellClient is not a QWidget, so this cast succeeds only for content that derives from both.
  if (auto* client = dynamic_cast<WellClient*>(content())) {
    client->setWellClip(shape);
  } else {
    // QRegion takes whole-pixel points, hence the rounding of the polygon.
    content()->setMask(QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill));
  }
}

}  // namespace lumatel
