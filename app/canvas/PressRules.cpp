/*
 * Turns pointer input and document points into what a press means: a selection operation, a
 * handle, a crop part, a colour, an offset or a seed. The functions share no state. Hit distances
 * are multiplied by the zoom, so a handle's reach stays the same on screen.
 */
#include "app/canvas/PressRules.h"

#include <algorithm>

#include "app/canvas/OverlayGeometry.h"

namespace lumatel::PressRules {

SelectionOp selectionOp(const EventModifiers& keys, SelectionOp mode) {
  // Both keys are tested first, or shift alone would win and intersect could not be reached.
  if (keys.shift && keys.option) return SelectionOp::intersect;
  if (keys.shift) return SelectionOp::add;
  if (keys.option) return SelectionOp::subtract;
  return mode;
}

StrokePoint strokePoint(const PointerEvent& event, PointF document) {
  if (!event.isTablet) return StrokePoint(document.x, document.y, 1, 0, 0, event.timestamp);
  return StrokePoint(document.x, document.y, event.pressure, event.tiltX, event.tiltY,
                     event.timestamp);
}

// The first handle in reach wins, even if a later one is nearer; a non-finite handle is skipped
// without shifting the other indices.
std::optional<int> transformHit(std::span<const PointF> handles, PointF point, double zoom) {
  if (!OverlayGeometry::isFinite(point)) return std::nullopt;
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const PointF h = handles[i];
    if (!OverlayGeometry::isFinite(h)) continue;
    if (std::hypot(h.x - point.x, h.y - point.y) * zoom < kHandleHitRadius) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

// Sums signed edge crossings, so either corner direction works. For the square (0,0), (10,0),
// (10,10), (0,10) and the point (5,5), only the edge at x = 10 counts: side is 50, winding 1.
bool pointInQuad(PointF point, std::span<const PointF> corners) {
  if (corners.size() < 3 || !OverlayGeometry::isFinite(point)) return false;
  int winding = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const PointF a = corners[i];
    const PointF b = corners[(i + 1) % corners.size()];
    if (!OverlayGeometry::isFinite(a)) return false;
    // Which side of the edge the point lies on: above 0 on its left.
    const double side = (b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y);
    // The y range is half-open, so a corner level with the point is not counted twice.
    if (a.y <= point.y) {
      if (b.y > point.y && side > 0) ++winding;
    } else if (b.y <= point.y && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

bool insideRect(const RectF& rect, PointF point) {
  return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() &&
         point.y < rect.maxY();
}

std::optional<std::int64_t> cropHit(const RectF& rect, PointF point, double zoom) {
  const auto corners = OverlayGeometry::cropHandlePoints(rect);
  // Corners go before the body, because their reach overlaps the inside.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (std::hypot(corners[i].x - point.x, corners[i].y - point.y) * zoom < kCropCornerHitRadius) {
      return kCropFirstCorner + static_cast<std::int64_t>(i);
    }
  }
  if (insideRect(rect.standardized(), point)) return kCropBody;
  return std::nullopt;
}

OmbrelColor eyedropperColor(const RGBA8& pixel) {
  // Undoes premultiplied alpha: 64 at alpha 128 gives 0.5. The floor of 1 avoids dividing by zero.
  const double d = std::max<double>(pixel[3], 1);
  const auto straight = [&](std::uint8_t v) { return std::min(v / d, 1.0); };
  return OmbrelColor{straight(pixel[0]), straight(pixel[1]), straight(pixel[2]), 1};
}

CloneOffset cloneOffset(PointF source, PointF pressed) {
  // Rounding comes first, so a difference of 19.6 becomes 20.
  return CloneOffset{truncated<std::int64_t>(std::round(source.x - pressed.x)),
                     truncated<std::int64_t>(std::round(source.y - pressed.y))};
}

std::uint64_t strokeSeed(double secondsSince1970) {
  const double milliseconds = secondsSince1970 * 1000;
  // Negated so that NaN gives 0 too, like zero and negative times.
  if (!(milliseconds > 0)) return 0;
  return truncated<std::uint64_t>(milliseconds);
}

}  // namespace lumatel::PressRules
