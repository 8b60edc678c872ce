// The themed window background: the theme's base colour, a soft light-to-dark sheen from top
// to bottom and the accent's glow from the top-left corner.
#pragma once

#include <QWidget>

#include "app/kit/KitShadow.h"
#include "app/kit/QaroTheme.h"

namespace lumatel {

class QaWindowBackground : public QWidget, public KitSurface {
  Q_OBJECT

 public:
  explicit QaWindowBackground(QWidget* parent = nullptr);

  // The three layers over `area`, in `theme`'s colours, with the glow's radii at `scale`.
  static void paint(QPainter& painter, const QRectF& area, const QaKitTheme& theme, double scale);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_;
};

}  // namespace lumatel
