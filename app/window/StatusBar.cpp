#include "app/window/StatusBar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/Look.h"
#include "app/model/LumatelModel.h"

namespace lumatel {

StatusBar::StatusBar(LumatelModel& model, QWidget* parent)
    : ModelView(parent),
      model_(model),
      status_(new ElidedLabel(QString(), qaFont(11.5, FontWeight::medium), &Look::dim)) {
  setObjectName("statusBar");
  const double scale = buildScale();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Kit::pixels(14, scale), Kit::pixels(5, scale), Kit::pixels(14, scale),
                          Kit::pixels(5, scale));
  row->setSpacing(Kit::pixels(14, scale));
  row->addWidget(status_, 1);
  setFixedHeight(status_->sizeHint().height() + Kit::pixels(10, scale));
  bindValue(status_, [this] { status_->setText(QString::fromStdString(model_.status())); });
  watch(&model_, &LumatelModel::statusChanged);
  syncNow();
}

void StatusBar::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  const QRectF area(rect());
  painter.fillRect(area, (look.deep * 0.9).color());
  const QRectF line(0, 0, area.width(), 1 * buildScale());
  painter.fillRect(line, look.rim().over(line));
}

}  // namespace lumatel
