// The maker's initials in a small accent capsule, shown under the product name.
#pragma once

#include "app/kit/PaintedText.h"

namespace lumatel {

class QaroPill : public PaintedText {
  Q_OBJECT

 public:
  explicit QaroPill(QWidget* parent = nullptr);

 protected:
  QColor textColor() const override { return Qt::white; }
  void paintBehind(QPainter& painter, const QRectF& area) override;
  void paintInFront(QPainter& painter, const QRectF& area) override;

 private:
  double scale_;
};

}  // namespace lumatel
