// The start screen, shown in the canvas well while no picture is open: for now the badge, the
// product name and the tagline.
#pragma once

#include <QWidget>

#include "app/kit/KitShadow.h"

namespace lumatel {

class LumatelModel;

// It paints the shadows of its badge itself, over whatever the canvas shows below it.
class EmptyState : public QWidget, public KitSurface {
  Q_OBJECT

 public:
  explicit EmptyState(LumatelModel& model, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumatel
