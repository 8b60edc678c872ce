/*
 * Works out, from a rectangle, a transform session, the model's settings or a time, the plain
 * points, sizes and text the overlay needs. Nothing is kept between calls. The order of the handle
 * lists matters, since hit testing answers with an index into them.
 */
#include "app/canvas/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/ViewGeometry.h"
#include "app/model/LumatelModel.h"
#include "engine/tools/TransformSession.h"

namespace lumatel::OverlayGeometry {
namespace {

PointF middle(PointF a, PointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

double overlayZoom(double zoom) {
  // std::max would hand a NaN first argument straight back, so NaN is tested before it.
  return std::isnan(zoom) ? ViewGeometry::kMinZoom : std::max(zoom, ViewGeometry::kMinZoom);
}

std::array<PointF, 4> cropHandlePoints(const RectF& rect) {
  const RectF r = rect.standardized();
  return {PointF{r.minX(), r.minY()}, PointF{r.maxX(), r.minY()}, PointF{r.maxX(), r.maxY()},
          PointF{r.minX(), r.maxY()}};
}

std::vector<PointF> transformHandlePoints(const TransformSession& session) {
  switch (session.mode()) {
    case TransformMode::free: {
      // Corners land on even indices, edge middles on odd ones.
      const TransformSession::Corners c = session.shownCorners();
      return {c[0], middle(c[0], c[1]), c[1], middle(c[1], c[2]),
              c[2], middle(c[2], c[3]), c[3], middle(c[3], c[0])};
    }
    case TransformMode::perspective:
      return {session.corners().begin(), session.corners().end()};
    case TransformMode::warp:
      return {session.warp().begin(), session.warp().end()};
  }
  return {};
}

double brushSize(const LumatelModel& model) {
  const Tool tool = model.tool();
  if (isPaintBrush(tool)) {
    const auto it = model.brushes().find(std::string(rawValue(tool)));
    return it == model.brushes().end() ? 20 : it->second.size;
  }
  if (const std::optional<RetouchKind> kind = retouchKind(tool)) {
    const auto it = model.retouch().find(std::string(rawValue(*kind)));
    return it == model.retouch().end() ? 30 : it->second.size;
  }
  return tool == Tool::redEye ? model.redEyeSize() : model.quickSize();
}

double ringRadius(double size, double zoom) {
  // Size 20 at zoom 0.1 gives 1, which is raised to 2.
  return std::max(size * zoom * 0.5, kSmallestRingRadius);
}

std::optional<std::string> cursorInfoText(PointF document, int width, int height) {
  // Negative coordinates first: truncation toward zero would put -0.5 on pixel 0.
  if (!(document.x >= 0) || !(document.y >= 0)) return std::nullopt;
  // Both checks are negated so that NaN fails them too, which keeps the casts below in range.
  if (!(document.x < width) || !(document.y < height)) return std::nullopt;
  const auto x = static_cast<long long>(document.x);
  const auto y = static_cast<long long>(document.y);
  return "x " + std::to_string(x) + "  y " + std::to_string(y);
}

double antsPhase(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  double cycle = std::fmod(seconds, kAntsPeriodSeconds);
  // fmod keeps the sign: -0.15 s becomes 0.45 s, a phase of 6.
  if (cycle < 0) cycle += kAntsPeriodSeconds;
  // A tiny negative remainder plus the period can round to the full period, hence the cap just
  // below 8.
  return std::min(cycle / kAntsPeriodSeconds * kAntsPeriodPoints,
                  std::nextafter(kAntsPeriodPoints, 0.0));
}

}  // namespace lumatel::OverlayGeometry
