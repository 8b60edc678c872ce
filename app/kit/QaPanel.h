// The kit's panel: a rounded rectangle with a gradient of the kit's panel colours and a light-
// to-dark border, its content inside by `padding`.
#pragma once

#include "app/kit/KitContainer.h"
#include "app/kit/KitShadow.h"

namespace lumatel {

class QaPanel : public KitContainer, public KitSurface {
  Q_OBJECT

 public:
  // `content` (may be null) is laid out inside; radius and padding in points.
  explicit QaPanel(QWidget* content, double radius = 20, double padding = 12,
                   QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumatel
