// Floating-point points, sizes, rectangles and affine transforms with the conventions of the
// drawing layer: rectangles may be null or infinite, transforms map (x, y) to
// (a x + c y + tx, b x + d y + ty).
#pragma once

#include <cmath>
#include <limits>

namespace lumatel {

struct PointF {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct SizeF {
  double width = 0;
  double height = 0;
  friend bool operator==(const SizeF&, const SizeF&) = default;
};

struct RectF {
  PointF origin;
  SizeF size;

  constexpr RectF() = default;
  constexpr RectF(double x, double y, double width, double height)
      : origin{x, y}, size{width, height} {}

  // The null rectangle: the result of intersecting rectangles that do not meet.
  static RectF null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return RectF(inf, inf, 0, 0);
  }
  // The rectangle that covers the whole plane.
  static RectF infinite() {
    constexpr double big = std::numeric_limits<double>::max() / 2;
    return RectF(-big, -big, std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::max());
  }

  bool isNull() const {
    return std::isinf(origin.x) && origin.x > 0 && std::isinf(origin.y) && origin.y > 0;
  }
  bool isInfinite() const {
    return size.width == std::numeric_limits<double>::max() &&
           size.height == std::numeric_limits<double>::max();
  }
  // The same rectangle with a non-negative width and height.
  RectF standardized() const {
    RectF r = *this;
    if (r.size.width < 0) {
      r.origin.x += r.size.width;
      r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
      r.origin.y += r.size.height;
      r.size.height = -r.size.height;
    }
    return r;
  }
  double minX() const { return standardized().origin.x; }
  double minY() const { return standardized().origin.y; }
  double maxX() const {
    const RectF r = standardized();
    return r.origin.x + r.size.width;
  }
  double maxY() const {
    const RectF r = standardized();
    return r.origin.y + r.size.height;
  }
  double width() const { return std::fabs(size.width); }
  double height() const { return std::fabs(size.height); }
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  friend bool operator==(const RectF&, const RectF&) = default;
};

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians) {
    const double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }

  // This transform followed by `next`.
  AffineTransform concatenating(const AffineTransform& next) const {
    return {a * next.a + b * next.c,
            a * next.b + b * next.d,
            c * next.a + d * next.c,
            c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx,
            tx * next.b + ty * next.d + next.ty};
  }
  // A translation, scale or rotation applied before this transform, as the drawing
  // operations of a context change its current transform.
  AffineTransform translatedBy(double x, double y) const {
    return translation(x, y).concatenating(*this);
  }
  AffineTransform scaledBy(double sx, double sy) const {
    return scale(sx, sy).concatenating(*this);
  }
  AffineTransform rotatedBy(double radians) const { return rotation(radians).concatenating(*this); }

  double determinant() const { return a * d - b * c; }
  // The inverse; a singular transform is returned unchanged.
  AffineTransform inverted() const {
    const double det = determinant();
    if (det == 0 || !std::isfinite(det)) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  PointF apply(PointF p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool isIdentity() const { return *this == identity(); }

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace lumatel
