#include "app/kit/PaintedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace lumatel {

PaintedText::PaintedText(const QString& text, const QString& shown, const QFont& font,
                         const QMarginsF& padding, QWidget* parent)
    : QWidget(parent), shown_(shown), font_(font), padding_(padding) {
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaintedText::setTextAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QSize PaintedText::sizeHint() const {
  const QFontMetricsF metrics(font_);
  return {static_cast<int>(
              std::ceil(metrics.horizontalAdvance(shown_) + padding_.left() + padding_.right())),
          static_cast<int>(std::ceil(metrics.height() + padding_.top() + padding_.bottom()))};
}

void PaintedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  paintBehind(painter, area);
  painter.setFont(font_);
  painter.setPen(textColor());
  painter.drawText(area.marginsRemoved(padding_), alignment_ | Qt::TextSingleLine, shown_);
  paintInFront(painter, area);
}

}  // namespace lumatel
