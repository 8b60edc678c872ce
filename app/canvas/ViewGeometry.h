// The arithmetic of the canvas's view: the transform from plane points (picture pixels, origin
// bottom left, y up) to view points (origin bottom left, y up), fitting, clamping and the zoom
// presets. Pure functions, so the rules are read and tested apart from the widget.
#pragma once

#include <array>

#include "platform/graphics/Geometry.h"

namespace lumatel::ViewGeometry {

inline constexpr double kMinZoom = 0.01;
inline constexpr double kMaxFitZoom = 32;
inline constexpr double kMaxZoom = 64;
// Left free around a fitted picture, in view points, over both sides together.
inline constexpr double kFitMargin = 50;
// A view this wide or narrower, in view points, is not fitted into.
inline constexpr double kNarrowestFitWidth = 10;
// From this zoom on, pixels are magnified without smoothing.
inline constexpr double kNearestFromZoom = 2;
// A zoom within this factor of a preset does not step onto that preset.
inline constexpr double kStepTolerance = 1.01;
// As written, not thirds and sixths.
inline constexpr std::array<double, 18> kZoomPresets{
    0.05, 0.1, 0.167, 0.25, 0.333, 0.5, 0.667, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32};

// Moves the picture's centre to the origin, scales by the zoom, then moves it to the middle
// of `bounds` plus the pan: plane point q shows at (q - size/2) * zoom + mid(bounds) + pan.
AffineTransform viewTransform(SizeF picture, const RectF& bounds, double zoom, PointF pan);

// The zoom at which the picture fits in `view` less the margin: at most kMaxFitZoom, at least
// kMinZoom.
double fitZoom(SizeF view, SizeF picture);

// The zoom limited to kMinZoom ... kMaxZoom (the upper limit applied first).
double clampZoom(double zoom);

// The preset one step in from `zoom` (the first above zoom x kStepTolerance, else the largest),
// or out (the last below zoom / kStepTolerance, else the smallest).
double zoomStepTarget(double zoom, bool in);

// True when tiles are magnified without smoothing at this zoom.
inline bool magnifiesNearest(double zoom) { return zoom >= kNearestFromZoom; }

}  // namespace lumatel::ViewGeometry
