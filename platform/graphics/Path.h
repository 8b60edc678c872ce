// A vector path of the drawing layer: subpaths of lines and quadratic or cubic curves, in the
// coordinates of whoever builds it. Paths are values; copies share their storage until one of
// them is changed. Filling always uses the non-zero winding rule.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace lumatel {

class Path {
 public:
  // An empty path.
  Path();
  Path(const Path& other);
  Path(Path&& other) noexcept;
  Path& operator=(const Path& other);
  Path& operator=(Path&& other) noexcept;
  ~Path();

  // A closed rectangle: its origin, then along the width, the height and back.
  static Path rect(const RectF& rect);
  // A closed ellipse inscribed in the rectangle, made of four cubic curves.
  static Path ellipse(const RectF& rect);
  // A closed rectangle whose corners are quarter ellipses of the given radii, each bounded to
  // 0 ... half the rectangle's side (a radius that is not a number counts as 0).
  static Path roundedRect(const RectF& rect, double cornerWidth, double cornerHeight);

  void moveTo(PointF point);
  void lineTo(PointF point);
  void quadCurveTo(PointF control, PointF end);
  void curveTo(PointF control1, PointF control2, PointF end);
  // Closes the current subpath with a line back to its first point.
  void closeSubpath();
  // A closed polygon through the points in order; fewer than two points add nothing.
  void addLines(std::span<const PointF> points);
  void addRect(const RectF& rect);
  void addEllipse(const RectF& rect);
  void addRoundedRect(const RectF& rect, double cornerWidth, double cornerHeight);
  // The other path's subpaths mapped through the transform, appended as they are.
  void addPath(const Path& other, const AffineTransform& transform = AffineTransform::identity());

  // A copy with every point mapped through the transform.
  Path transformed(const AffineTransform& transform) const;

  bool isEmpty() const;
  // The smallest rectangle holding every point of the path, curves taken at their real extent
  // and their control points left out; the null rectangle for an empty path.
  RectF boundingBox() const;
  // Every subpath as a polygon, curves flattened to chords within a quarter unit of them, as the
  // drawing layer's fills flatten them; a polygon's last point leads back to its first when it
  // is filled.
  std::vector<std::vector<PointF>> polygons() const;

  struct Impl;
  const Impl& impl() const { return *impl_; }
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumatel
