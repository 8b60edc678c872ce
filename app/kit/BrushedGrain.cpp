#include "app/kit/BrushedGrain.h"

#include <QPainter>
#include <cstdint>

#include "app/kit/KitScale.h"

namespace lumatel {

BrushedGrain::BrushedGrain(QWidget* parent) : QWidget(parent), scale_(Kit::scale()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks reach what lies beneath
}

void BrushedGrain::paint(QPainter& painter, const QSizeF& size, double scale) {
  if (!(size.height() > 0) || !(size.width() > 0) || !(scale > 0)) return;
  const double height = size.height() / scale;  // in points, like the line pitch
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The pitch is added line by line, as the lines were laid out from the start.
  double y = 0;
  for (std::int64_t k = 0; y < height; ++k, y += 1.7) {
    const int step = static_cast<int>((7919 * k) % 13);
    if (step != 0) {
      QColor white(Qt::white);
      white.setAlphaF(static_cast<float>(step / 13.0));
      painter.fillRect(QRectF(0, y * scale, size.width(), 0.6 * scale), white);
    }
  }
  painter.restore();
}

void BrushedGrain::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size(), scale_);
}

}  // namespace lumatel
