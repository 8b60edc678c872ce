/*
 * Base of the painted buttons: hitButton tests the mouse against the subclass's shape(), and each
 * press or release redraws both shadow and face.
 */
#include "app/kit/KitButton.h"

namespace lumatel {

KitButton::KitButton(const QString& text, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setToolTip(tooltip);
  setAccessibleName(text.isEmpty() ? tooltip : text);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::ArrowCursor);
  watch(this);
  const auto pressChanged = [this] {
    shadowChanged(this);
    update();
  };
  connect(this, &QAbstractButton::pressed, this, pressChanged);
  connect(this, &QAbstractButton::released, this, pressChanged);
}

bool KitButton::hitButton(const QPoint& pos) const {
  // Tests the centre of the pixel, so opposite edges of a shape treat clicks alike.
  return shape().path().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

}  // namespace lumatel
