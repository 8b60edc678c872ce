// The interface scale: measures of the kit are given in points and drawn at points x scale
// device pixels. The scale belongs to the nearest zoom host; content reads it while it is
// built, so a zoom change rebuilds content instead of transforming it.
#pragma once

#include <QSize>
#include <QSizeF>
#include <cmath>

class QWidget;

namespace lumatel::Kit {

// The scale content being built now reads: that of the innermost ScaleScope, else 1.0.
double scale();

// Points at the current building scale.
inline double pt(double points) { return points * scale(); }

// Device pixels of a length in points at `scale`, to the nearest whole pixel.
inline int pixels(double points, double scale) {
  return static_cast<int>(std::lround(points * scale));
}
// The device size of a size in points: whole points scale to whole pixels exactly.
inline QSize pixels(QSizeF points, double scale) {
  return {pixels(points.width(), scale), pixels(points.height(), scale)};
}

// The device size that holds a size in points measured off drawn text: rounded up, so that at
// a scale such as 1.3 a text sized in whole points never loses a fraction of a pixel at its end.
inline QSize pixelsHolding(QSizeF points, double scale) {
  const auto up = [scale](double length) {
    return static_cast<int>(std::ceil(length * scale - 1e-6));
  };
  return {up(points.width()), up(points.height())};
}

// Sets the building scale for its lifetime; scopes nest.
class ScaleScope {
 public:
  explicit ScaleScope(double scale);
  ~ScaleScope();
  ScaleScope(const ScaleScope&) = delete;
  ScaleScope& operator=(const ScaleScope&) = delete;

 private:
  double previous_;
};

// The factor of the nearest zoom host around `widget` (itself included), or 1.0 without one.
// Content added after its host was built reads it through ScaleScope(scaleOf(parent)).
double scaleOf(const QWidget* widget);

// Makes `host` the zoom host of everything inside it, at `scale`.
void setHostScale(QWidget* host, double scale);

}  // namespace lumatel::Kit
