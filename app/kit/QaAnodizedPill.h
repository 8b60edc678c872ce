// A small capsule label in a colour its creator picks (it does not follow the theme): white,
// heavy text on a gradient of the colour.
#pragma once

#include "app/kit/PaintedText.h"

namespace lumatel {

class QaAnodizedPill : public PaintedText {
  Q_OBJECT

 public:
  QaAnodizedPill(const QString& text, const QColor& color, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);

 protected:
  QColor textColor() const override { return Qt::white; }
  void paintBehind(QPainter& painter, const QRectF& area) override;
  void paintInFront(QPainter& painter, const QRectF& area) override;

 private:
  QColor color_;
  double scale_;
};

}  // namespace lumatel
