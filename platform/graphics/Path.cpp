/*
 * Builds vector paths on a QPainterPath that each Path holds through its own Impl. The shape
 * factories start from an empty path and call the matching add method, so the checks on rectangles
 * and radii sit in those methods alone. Two rules hold throughout: impl_ is not null, since the
 * methods dereference it unchecked, and the QPainterPath keeps the winding fill rule, which has to
 * be set again wherever another QPainterPath is assigned over it.
 */
#include "platform/graphics/Path.h"

#include <algorithm>

#include "platform/graphics/PathImpl.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {

Path::Path() : impl_(std::make_unique<Impl>()) {}
Path::Path(const Path& other) : impl_(std::make_unique<Impl>(other.impl_->path)) {}
// A moved-from path is left empty, never without storage.
Path::Path(Path&& other) noexcept : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}
Path& Path::operator=(const Path& other) {
  if (this != &other) impl_->path = other.impl_->path;
  return *this;
}
// Swapping leaves the other path with this one's old contents rather than empty, and both sides
// keep an Impl.
Path& Path::operator=(Path&& other) noexcept {
  std::swap(impl_, other.impl_);
  return *this;
}
Path::~Path() = default;

Path Path::rect(const RectF& rect) {
  Path path;
  path.addRect(rect);
  return path;
}

Path Path::ellipse(const RectF& rect) {
  Path path;
  path.addEllipse(rect);
  return path;
}

Path Path::roundedRect(const RectF& rect, double cornerWidth, double cornerHeight) {
  Path path;
  path.addRoundedRect(rect, cornerWidth, cornerHeight);
  return path;
}

void Path::moveTo(PointF point) { impl_->path.moveTo(point.x, point.y); }
void Path::lineTo(PointF point) { impl_->path.lineTo(point.x, point.y); }
void Path::quadCurveTo(PointF control, PointF end) {
  impl_->path.quadTo(control.x, control.y, end.x, end.y);
}
void Path::curveTo(PointF control1, PointF control2, PointF end) {
  impl_->path.cubicTo(control1.x, control1.y, control2.x, control2.y, end.x, end.y);
}
void Path::closeSubpath() { impl_->path.closeSubpath(); }

void Path::addLines(std::span<const PointF> points) {
  if (points.size() < 2) return;
  moveTo(points.front());
  for (const PointF& point : points.subspan(1)) lineTo(point);
  closeSubpath();
}

void Path::addRect(const RectF& rect) {
  if (rect.isNull() || rect.isInfinite()) return;
  const RectF r = rect.standardized();
  QPainterPath& path = impl_->path;
  path.moveTo(r.minX(), r.minY());
  path.lineTo(r.maxX(), r.minY());
  path.lineTo(r.maxX(), r.maxY());
  path.lineTo(r.minX(), r.maxY());
  path.closeSubpath();
}

void Path::addEllipse(const RectF& rect) {
  if (rect.isNull() || rect.isInfinite()) return;
  const RectF r = rect.standardized();
  impl_->path.addEllipse(QRectF(r.minX(), r.minY(), r.width(), r.height()));
}

void Path::addRoundedRect(const RectF& rect, double cornerWidth, double cornerHeight) {
  if (rect.isNull() || rect.isInfinite()) return;
  const RectF r = rect.standardized();
  // The test is false for NaN as well as for zero and negative radii, so all of these give 0. A 10
  // x 4 rectangle with both radii 3 gets rx = min(3, 5) = 3 and ry = min(3, 2) = 2.
  const auto bounded = [](double radius, double side) {
    return radius > 0 ? std::min(radius, side / 2) : 0.0;
  };
  const double rx = bounded(cornerWidth, r.width()), ry = bounded(cornerHeight, r.height());
  if (rx == 0 || ry == 0) {
    addRect(r);
    return;
  }
  impl_->path.addRoundedRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), rx, ry,
                             Qt::AbsoluteSize);
}

void Path::addPath(const Path& other, const AffineTransform& transform) {
  if (transform.isIdentity()) {
    impl_->path.addPath(other.impl_->path);
  } else {
    impl_->path.addPath(toQTransform(transform).map(other.impl_->path));
  }
  impl_->path.setFillRule(Qt::WindingFill);
}

Path Path::transformed(const AffineTransform& transform) const {
  Path out;
  out.impl_->path = toQTransform(transform).map(impl_->path);
  // The assignment replaced the whole QPainterPath, fill rule included, so the rule set by Impl's
  // constructor has to be set again.
  out.impl_->path.setFillRule(Qt::WindingFill);
  return out;
}

bool Path::isEmpty() const { return impl_->path.isEmpty(); }

RectF Path::boundingBox() const {
  // Qt also counts a path holding only a moveTo as empty, so a lone start point gives the null
  // rectangle too.
  if (impl_->path.isEmpty()) return RectF::null();
  const QRectF box = impl_->path.boundingRect();
  return RectF(box.x(), box.y(), box.width(), box.height());
}

std::vector<std::vector<PointF>> Path::polygons() const {
  // Qt flattens curves to within half a unit of the coordinates it is given, and its fills
  // to within a quarter pixel: the path is flattened at twice its size and halved back.
  std::vector<std::vector<PointF>> out;
  for (const QPolygonF& polygon : impl_->path.toSubpathPolygons(QTransform::fromScale(2, 2))) {
    std::vector<PointF>& points = out.emplace_back();
    points.reserve(static_cast<std::size_t>(polygon.size()));
    // A corner at (3, 5) arrives here as (6, 10) and is stored as (3, 5) again.
    for (const QPointF& p : polygon) points.push_back({p.x() / 2, p.y() / 2});
  }
  return out;
}

// The reference points into the path's own Impl, so it must not outlive that path; binding it to
// the result for a temporary Path leaves it dangling.
const QPainterPath& toQPainterPath(const Path& path) { return path.impl().path; }

Path pathFromQPainterPath(const QPainterPath& qpath) {
  Path path;
  path.impl().path = qpath;
  // A QPainterPath starts with the odd-even rule, which would leave overlaps unfilled.
  path.impl().path.setFillRule(Qt::WindingFill);
  return path;
}

}  // namespace lumatel
