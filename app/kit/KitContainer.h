// What the rounded containers share (the chrome's panel and well, the kit's panel): a corner
// radius and a padding in points, and one content laid out inside the padding.
#pragma once

#include <QWidget>

#include "app/kit/KitPainters.h"

namespace lumatel {

class KitContainer : public QWidget {
  Q_OBJECT

 public:
  double radius() const { return radius_; }
  double padding() const { return padding_; }
  QWidget* content() const { return content_; }
  // The scale it was built at.
  double scale() const { return scale_; }
  // The rounded rectangle of the whole frame, in device pixels.
  KitShape frameShape() const { return KitShape::roundedRect(QRectF(rect()), radius_ * scale_); }

 protected:
  // `content` (may be null) is laid out inside by `padding`; radius and padding in points, at
  // the building scale.
  KitContainer(QWidget* content, double radius, double padding, QWidget* parent);

 private:
  double radius_;
  double padding_;
  double scale_;
  QWidget* content_;
};

}  // namespace lumatel
