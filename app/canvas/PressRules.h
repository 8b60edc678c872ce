// The rules a press on the canvas follows, apart from the widget: which selection operation the
// modifier keys choose, the stroke point of a pointer event, the hit tests of an open transform
// and of the crop rectangle, the colour the eyedropper reads, and the whole numbers a press
// turns its point and settings into. Pure functions.
//
// Hit radii are in view points: a distance between document points times the zoom.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "app/canvas/CanvasEvents.h"
#include "app/model/LumatelModel.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBA8.h"
#include "engine/paint/SelectionOp.h"
#include "engine/paint/StrokePoint.h"
#include "platform/graphics/Geometry.h"

namespace lumatel::PressRules {

// In view points.
inline constexpr double kHandleHitRadius = 9;
inline constexpr double kCropCornerHitRadius = 9;
inline constexpr double kPolygonCloseRadius = 8;

// The drag codes of a transform's body, its rotation, the crop rectangle's corners (from the
// first, in cropHandlePoints order) and its body.
inline constexpr std::int64_t kTransformBody = -1;
inline constexpr std::int64_t kTransformRotation = 100;
inline constexpr std::int64_t kCropFirstCorner = 200;
inline constexpr std::int64_t kCropBody = 299;

// Shift and Alt intersect, Shift adds, Alt subtracts; neither leaves the options bar's mode.
// Ctrl and Meta play no part.
SelectionOp selectionOp(const EventModifiers& keys, SelectionOp mode);

// The event's pen pressure and tilt at the document point (a mouse presses fully and stands
// upright), the pressure held to 0 ... 1 (a pressure that is not a number is 0), and its time.
StrokePoint strokePoint(const PointerEvent& event, PointF document);

// The first handle within the hit radius of the point; handles and points that are not
// finite are never hit.
std::optional<int> transformHit(std::span<const PointF> handles, PointF point, double zoom);

// Whether the point lies inside the closed polygon through the corners, by the winding rule.
// Never for a point or corner that is not finite.
bool pointInQuad(PointF point, std::span<const PointF> corners);

// Whether the point lies in the rectangle, counting its minimum edges and not its maximum ones.
bool insideRect(const RectF& rect, PointF point);

// The drag code a press on the crop rectangle (standardised) grabs: a corner within the hit
// radius (corners first, in their order, even inside the rectangle), else the body when the
// point lies inside, else none.
std::optional<std::int64_t> cropHit(const RectF& rect, PointF point, double zoom);

// The straight colour of a premultiplied pixel, always opaque: each component over the alpha
// (at least 1), at most 1. A transparent pixel gives black.
OmbrelColor eyedropperColor(const RGBA8& pixel);

// Truncated toward zero and held to the type's range, so that a press far off the picture
// never overflows; a value that is not a number gives the type's minimum (off any picture, and
// no tolerance at all).
template <std::integral T>
T truncated(double value) {
  constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
  if (std::isnan(value) || value <= low) return std::numeric_limits<T>::min();
  // `high` may round up to a power of two beyond the range: such values saturate too.
  if (value >= high) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

// From the pressed point to the clone source, each difference rounded to the nearest whole
// number, halves away from zero.
CloneOffset cloneOffset(PointF source, PointF pressed);

// A stroke's seed: milliseconds since 1970, truncated (0 before 1970).
std::uint64_t strokeSeed(double secondsSince1970);

}  // namespace lumatel::PressRules
