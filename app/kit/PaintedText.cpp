#include "app/kit/PaintedText.h"

#include <QPainter>

#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"

namespace lumatel {

PaintedText::PaintedText(const QString& text, const QString& shown, const QFont& font,
                         const QMarginsF& padding, QWidget* parent)
    : QWidget(parent), shown_(shown), font_(font), padding_(padding), scale_(Kit::scale()) {
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaintedText::setShownText(const QString& shown) {
  if (shown == shown_) return;
  shown_ = shown;
  updateGeometry();
  update();
}

void PaintedText::setTextAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QSize PaintedText::sizeHint() const {
  const QSizeF text = textPoints(font_, shown_, scale_);
  return Kit::pixels(QSizeF(text.width() + padding_.left() + padding_.right(),
                            text.height() + padding_.top() + padding_.bottom()),
                     scale_);
}

void PaintedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  paintBehind(painter, area);
  painter.setFont(font_);
  painter.setPen(textColor());
  painter.drawText(area.marginsRemoved(padding_ * scale_), alignment_ | Qt::TextSingleLine, shown_);
  paintInFront(painter, area);
}

}  // namespace lumatel
