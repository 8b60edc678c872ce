/*
 * Integer rectangle arithmetic on an origin and a size, with edges, sizes and shifts computed by
 * saturating helpers so that extreme values stop at the 64-bit limits. Intersection and union work
 * on the edges and turn them back into a size at the end. The remaining methods convert to or from
 * floating-point rectangles, JSON and text.
 */
#include "engine/core/IRect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Saturating.h"
#include "platform/foundation/Json.h"

namespace lumatel {

IRect IRect::intersection(const IRect& other) const {
  const std::int64_t x0 = std::max(x, other.x);
  const std::int64_t y0 = std::max(y, other.y);
  const std::int64_t x1 = std::min(maxX(), other.maxX());
  const std::int64_t y1 = std::min(maxY(), other.maxY());
  // Strict comparisons make rectangles that only touch, such as x 0...10 and 10...20, intersect in
  // zero.
  if (y0 < y1 && x0 < x1) return {x0, y0, saturatingSub(x1, x0), saturatingSub(y1, y0)};
  return zero;
}

IRect IRect::unionWith(const IRect& other) const {
  // An empty rectangle covers nothing, so its position must not stretch the result.
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  const std::int64_t x0 = std::min(x, other.x);
  const std::int64_t y0 = std::min(y, other.y);
  const std::int64_t x1 = std::max(maxX(), other.maxX());
  const std::int64_t y1 = std::max(maxY(), other.maxY());
  return {x0, y0, saturatingSub(x1, x0), saturatingSub(y1, y0)};
}

IRect IRect::insetBy(std::int64_t d) const {
  // A 10 x 10 rectangle at (0, 0) inset by 2 becomes 6 x 6 at (2, 2); a negative d grows it.
  const std::int64_t twice = saturatingMul(d, 2);
  return {saturatingAdd(x, d), saturatingAdd(y, d), saturatingSub(w, twice),
          saturatingSub(h, twice)};
}

std::int64_t IRect::maxX() const { return saturatingAdd(x, w); }
std::int64_t IRect::maxY() const { return saturatingAdd(y, h); }

std::string IRect::description() const {
  char text[96];
  std::snprintf(text, sizeof text, "(%lld,%lld %lldx%lld)", static_cast<long long>(x),
                static_cast<long long>(y), static_cast<long long>(w), static_cast<long long>(h));
  return text;
}

IRect IRect::covering(const RectF& rect) {
  if (rect.isNull() || rect.isInfinite()) return zero;
  const RectF r = rect.standardized();
  const double minX = r.origin.x, minY = r.origin.y;
  const double maxX = r.origin.x + r.size.width, maxY = r.origin.y + r.size.height;
  // A finite origin and size can still add up to infinity, which has no integer edge.
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
    return zero;
  // Rounding outward keeps partly covered pixels: x 0.5 with width 2 spans 0 to 3.
  const std::int64_t x0 = saturatingInt64(std::floor(minX));
  const std::int64_t y0 = saturatingInt64(std::floor(minY));
  const std::int64_t x1 = saturatingInt64(std::ceil(maxX));
  const std::int64_t y1 = saturatingInt64(std::ceil(maxY));
  return {x0, y0, saturatingSub(x1, x0), saturatingSub(y1, y0)};
}

RectF IRect::cgRect() const {
  return RectF(static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
               static_cast<double>(h));
}

Json IRect::toJson() const { return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }

IRect IRect::fromJson(const Json& json) {
  return {strictGet<std::int64_t>(json, "x"), strictGet<std::int64_t>(json, "y"),
          strictGet<std::int64_t>(json, "w"), strictGet<std::int64_t>(json, "h")};
}

}  // namespace lumatel
