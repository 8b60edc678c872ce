/*
 * Computes the view's transform and its zoom limits and steps from plain numbers, holding no
 * state.
 */
#include "app/canvas/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumatel::ViewGeometry {

AffineTransform viewTransform(SizeF picture, const RectF& bounds, double zoom, PointF pan) {
  const double midX = bounds.origin.x + bounds.size.width / 2;
  const double midY = bounds.origin.y + bounds.size.height / 2;
  return AffineTransform::translation(-picture.width / 2, -picture.height / 2)
      .concatenating(AffineTransform::scale(zoom, zoom))
      .concatenating(AffineTransform::translation(midX + pan.x, midY + pan.y));
}

double fitZoom(SizeF view, SizeF picture) {
  // A 400 x 300 picture in an 850 x 650 view: 800 / 400 and 600 / 300 both give 2.
  const double zoom = std::min({(view.width - kFitMargin) / picture.width,
                                (view.height - kFitMargin) / picture.height, kMaxFitZoom});
  // A view smaller than the margin gives a negative zoom, raised here.
  return std::max(zoom, kMinZoom);
}

double clampZoom(double zoom) { return std::max(std::min(zoom, kMaxZoom), kMinZoom); }

// From 0.995 a step in looks above 1.005, so it passes 1 and gives 1.5; from 1 a step out looks
// below 0.99 and gives 0.667.
double zoomStepTarget(double zoom, bool in) {
  if (in) {
    const double above = zoom * kStepTolerance;
    for (double preset : kZoomPresets) {
      if (preset > above) return preset;
    }
    return kZoomPresets.back();
  }
  const double below = zoom / kStepTolerance;
  for (auto it = kZoomPresets.rbegin(); it != kZoomPresets.rend(); ++it) {
    if (*it < below) return *it;
  }
  return kZoomPresets.front();
}

}  // namespace lumatel::ViewGeometry
