// The product logo: a metal disc with an accent glow, three stacked translucent cards, a
// highlight and a rim, with a drop shadow. Every measure follows the badge's size, except the
// two border widths, the glow's inner radius and the shadow, which follow only the interface
// scale.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <array>

#include "app/kit/KitShadow.h"

namespace lumatel {

class LogoBadge : public QWidget, public ShadowCaster {
  Q_OBJECT

 public:
  // One translucent card: a rounded rectangle turned about its centre.
  struct Card {
    QRectF rect;  // before turning, centred on `centre`
    QPointF centre;
    double cornerRadius;
    double angleDegrees;  // negative: counter-clockwise
    double fillOpacity;
    double borderWidth;
  };
  // The five layers, in device pixels, for a badge of `size` points at `scale`.
  struct Geometry {
    QRectF disc;
    QRectF glow;
    QPointF glowCentre;
    double glowStartRadius;
    double glowEndRadius;
    std::array<Card, 3> cards;
    QRectF highlight;
    double rimWidth;
  };
  static Geometry geometry(double size, double scale);

  explicit LogoBadge(double size = 40, QWidget* parent = nullptr);

  double badgeSize() const { return size_; }
  QSize sizeHint() const override;
  std::vector<CastShadow> castShadows() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
  double scale_;
};

}  // namespace lumatel
