// The brushed-metal grain: thin white lines every 1.7 points whose opacities cycle through 13
// steps. It is drawn at full strength; whoever shows it sets its strength.
#pragma once

#include <QSizeF>
#include <QWidget>

class QPainter;

namespace lumatel {

class BrushedGrain : public QWidget {
 public:
  explicit BrushedGrain(QWidget* parent = nullptr);

  // The grain over (0, 0, size) in device pixels, with its lines at `scale` pixels per point.
  // Nothing is drawn for a height of 0 or less.
  static void paint(QPainter& painter, const QSizeF& size, double scale);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_;
};

}  // namespace lumatel
