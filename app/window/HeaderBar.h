// The bar across the top of the main window: for now its background, the logo badge and the
// product name, at the bar's height.
#pragma once

#include <QWidget>

#include "app/kit/KitShadow.h"

namespace lumatel {

class LumatelModel;

class HeaderBar : public QWidget, public KitSurface {
  Q_OBJECT

 public:
  explicit HeaderBar(LumatelModel& model, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_;
};

}  // namespace lumatel
