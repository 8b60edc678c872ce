/*
 * Turns a press, a pointer position and a Shift state into new geometry, for crops, transforms and
 * new shapes alike. transformDragged copies the geometry at the press and replaces just the part
 * its mode owns: the affine through rotated or scaled, or a point list through movePoints.
 * cropDragged shifts the edges of a standardised rectangle and leaves flipping and clipping to
 * onCanvas. No state is kept between calls, so a caller passes the press geometry each time;
 * feeding back a result would add the movement twice.
 */
#include "app/canvas/DragRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/canvas/PressRules.h"

namespace lumatel::DragRules {
namespace {

// Where a free transform's handles 0 ... 7 sit across and down the source rectangle.
constexpr std::array<double, 8> kHandleX{0, 0.5, 1, 1, 1, 0.5, 0, 0};
// Read with kHandleX: even handles are corners and odd ones the middles of sides, so 0 is (0, 0),
// 3 is (1, 0.5) and 4 is (1, 1).
constexpr std::array<double, 8> kHandleY{0, 0, 0, 0.5, 1, 1, 1, 0.5};

PointF moved(PointF p, PointF by) { return {p.x + by.x, p.y + by.y}; }

// One axis of a handle's scale: the pointer's distance from the anchor over the handle's own.
double axisScale(double fraction, double origin, double length, double anchor, double pointer) {
  // The middle of a side has 0.5 on the axis it does not drive, which keeps its scale. The exact
  // comparison works because 0.5 comes straight from the tables.
  if (fraction == 0.5) return 1;
  // With origin 10, length 100 and fraction 1 the anchor is 10 and the handle's own distance 100:
  // a pointer at 60 gives 0.5, one at -40 gives -0.5, a mirrored axis.
  const double own = origin + length * fraction - anchor;
  return std::fabs(own) > kScaleGuard ? (pointer - anchor) / own : 1;
}

AffineTransform rotated(const AffineTransform& start, const RectF& source, PointF from, PointF to,
                        bool shift) {
  const PointF m = start.apply(
      {source.origin.x + source.size.width * 0.5, source.origin.y + source.size.height * 0.5});
  // The difference may pass half a turn when the pointer crosses atan2's seam; a full turn more or
  // less gives the same rotation and is a whole 24 snap steps.
  double angle = std::atan2(to.y - m.y, to.x - m.x) - std::atan2(from.y - m.y, from.x - m.x);
  // Snaps the turn since the press, not the final angle: a layer already at 10 degrees and turned
  // by 20 ends at 25.
  if (shift) angle = std::round(angle / kRotationStep) * kRotationStep;
  return start.concatenating(AffineTransform::translation(-m.x, -m.y))
      .concatenating(AffineTransform::rotation(angle))
      .concatenating(AffineTransform::translation(m.x, m.y));
}

AffineTransform scaled(const AffineTransform& start, const RectF& source, int handle, PointF to,
                       bool shift) {
  const double fx = kHandleX[static_cast<std::size_t>(handle)];
  const double fy = kHandleY[static_cast<std::size_t>(handle)];
  const RectF s = source;
  // The pointer is taken back into the source's axes, so a handle of a rotated layer scales along
  // the layer's sides and not the document's.
  const PointF q = start.inverted().apply(to);
  // The anchor mirrors the handle: fraction 1 anchors at the near edge, 0 at the far one.
  const double ax = s.origin.x + s.size.width * (1 - fx);
  const double ay = s.origin.y + s.size.height * (1 - fy);
  double sx = axisScale(fx, s.origin.x, s.size.width, ax, q.x);
  double sy = axisScale(fy, s.origin.y, s.size.height, ay, q.y);
  // The larger magnitude wins and each axis keeps its sign, so a flip survives: -0.5 and 2 become
  // -2 and 2.
  if (shift && fx != 0.5 && fy != 0.5) {
    const double m = std::max(std::fabs(sx), std::fabs(sy));
    sx = sx < 0 ? -m : m;
    sy = sy < 0 ? -m : m;
  }
  // The scale runs before `start`, in source space, and leaves the anchor where it was in the
  // document.
  return AffineTransform::translation(-ax, -ay)
      .concatenating(AffineTransform::scale(sx, sy))
      .concatenating(AffineTransform::translation(ax, ay))
      .concatenating(start);
}

// One point of the list moved, or with -1 all of them; any other index changes nothing.
void movePoints(std::vector<PointF>& points, std::int64_t code, PointF by) {
  if (code == -1) {
    for (PointF& p : points) p = moved(p, by);
  } else if (code >= 0 && code < static_cast<std::int64_t>(points.size())) {
    PointF& p = points[static_cast<std::size_t>(code)];
    p = moved(p, by);
  }
}

}  // namespace

int rounded(double value) {
  if (std::isnan(value)) return 0;
  return PressRules::truncated<int>(std::round(value));
}

std::optional<RectF> onCanvas(const RectF& rect, double width, double height) {
  const RectF r = rect.standardized();
  // The rectangle's value goes first in max and min on purpose: both return their first argument
  // when a comparison with NaN fails, so NaN reaches the test below instead of turning into 0 or
  // the canvas size.
  const double x0 = std::max(r.origin.x, 0.0);
  const double y0 = std::max(r.origin.y, 0.0);
  const double x1 = std::min(r.origin.x + r.size.width, width);
  const double y1 = std::min(r.origin.y + r.size.height, height);
  // Written so that NaN fails it too.
  if (!(x1 >= x0 && y1 >= y0)) return std::nullopt;
  return RectF(x0, y0, x1 - x0, y1 - y0);
}

RectF between(PointF a, PointF b) {
  return RectF(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

std::optional<RectF> cropDragged(const RectF& start, std::int64_t code, PointF delta, double width,
                                 double height) {
  // Standardised first, so that each corner code meets the corner it names. A corner dragged past
  // its opposite gives a negative size, which onCanvas turns round: x 10, width 20 and dx 30 give
  // x 40, width -10, then 30 to 40, with the fixed edge still at 30.
  const RectF s = start.standardized();
  const double x = s.origin.x, y = s.origin.y, w = s.size.width, h = s.size.height;
  const double dx = delta.x, dy = delta.y;
  RectF r = s;
  switch (code) {
    case PressRules::kCropFirstCorner:
      r = RectF(x + dx, y + dy, w - dx, h - dy);
      break;
    case PressRules::kCropFirstCorner + 1:
      r = RectF(x, y + dy, w + dx, h - dy);
      break;
    case PressRules::kCropFirstCorner + 2:
      r = RectF(x, y, w + dx, h + dy);
      break;
    case PressRules::kCropFirstCorner + 3:
      r = RectF(x + dx, y, w - dx, h + dy);
      break;
    case PressRules::kCropBody:
      r = RectF(x + dx, y + dy, w, h);
      break;
    default:
      break;
  }
  return onCanvas(r, width, height);
}

TransformGeometry transformDragged(TransformMode mode, std::int64_t code,
                                   const TransformGeometry& start, const RectF& source, PointF from,
                                   PointF to, bool shift) {
  TransformGeometry out = start;
  const PointF d{to.x - from.x, to.y - from.y};
  switch (mode) {
    case TransformMode::free:
      if (code == PressRules::kTransformBody) {
        out.affine = start.affine.concatenating(AffineTransform::translation(d.x, d.y));
      } else if (code == PressRules::kTransformRotation) {
        out.affine = rotated(start.affine, source, from, to, shift);
      } else if (code >= 0 && code < 8) {
        // Scaling uses the pointer itself and not the distance dragged, so a free handle lands
        // under the pointer.
        out.affine = scaled(start.affine, source, static_cast<int>(code), to, shift);
      }
      break;
    case TransformMode::perspective:
      movePoints(out.corners, code, d);
      break;
    case TransformMode::warp:
      movePoints(out.warp, code, d);
      break;
  }
  return out;
}

std::string paintStepName(Tool tool, bool paintedMask) {
  if (tool == Tool::eraser) return "Eraser";
  if (tool == Tool::smudge) return "Smudge";
  return paintedMask ? "Paint Mask" : "Brush Stroke";
}

ShapeSpec shapeDragged(ShapeSpec spec, PointF from, PointF to, bool shift) {
  if (spec.kind == ShapeKind::line) {
    // The size stays signed, since it carries the line's direction: from (50, 50) to (20, 80)
    // gives w -30, h 30.
    spec.x = from.x;
    spec.y = from.y;
    spec.w = to.x - from.x;
    spec.h = to.y - from.y;
    return spec;
  }
  const RectF box = between(from, to);
  spec.x = box.origin.x;
  spec.y = box.origin.y;
  spec.w = box.size.width;
  spec.h = box.size.height;
  if (shift) spec.w = spec.h = std::max(spec.w, spec.h);
  return spec;
}

double adjustedSize(double size, double factor, double low, double high) {
  // The lower limit is applied last, so it wins should low exceed high.
  return std::max(std::min(size * factor, high), low);
}

}  // namespace lumatel::DragRules
