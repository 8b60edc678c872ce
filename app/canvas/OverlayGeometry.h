// The sizes and points of what the canvas draws over the picture: the handle lists of the crop
// rectangle and of an open transform, the size of the brush ring, the pointer's position text,
// and the marching ants' phase. Pure functions, read and tested apart from the widget.
//
// Sizes are fixed in view points; the overlay holds them in document units (divided by the
// zoom), so that they stay the same on screen at every zoom.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace lumatel {

class LumatelModel;
class TransformSession;

namespace OverlayGeometry {

// In view points.
inline constexpr double kAntsWidth = 1;
inline constexpr double kAntsDash = 4;  // on, then off
inline constexpr double kPreviewWidth = 1.2;
inline constexpr double kHandleRadius = 5;
inline constexpr double kGradientStartRadius = 5;
inline constexpr double kCloneSourceRadius = 7;
inline constexpr double kCloneCrossHalf = 12.6;
inline constexpr double kMaskFrameInset = 1;
inline constexpr double kRingWidth = 1;
inline constexpr double kSmallestRingRadius = 2;
// The darkening around the crop rectangle reaches this far beyond the picture, in picture
// pixels.
inline constexpr double kCropDimReach = 100000;
// The ants march one dash period (on and off) in this time.
inline constexpr double kAntsPeriodSeconds = 0.6;
inline constexpr double kAntsPeriodPoints = 2 * kAntsDash;

// The soft black lines under the preview, the handles and the ring: how far they reach beyond
// the line, in view points, and how dark they are at most.
struct Shadow {
  double radius = 0;
  double opacity = 0;
};
inline constexpr Shadow kPreviewShadow{1, 0.9};
inline constexpr Shadow kHandlesShadow{1.5, 0.8};
inline constexpr Shadow kRingShadow{0.8, 1.0};

// The zoom the overlay divides by: never below the smallest zoom, so no size becomes infinite.
double overlayZoom(double zoom);

// The corners (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY) of the rectangle,
// standardised first.
std::array<PointF, 4> cropHandlePoints(const RectF& rect);

// A free transform's eight handles, from its shown corners c0 ... c3: c0, the middle of c0 and
// c1, c1, and so on around, ending with the middle of c3 and c0. A perspective transform's four
// corners; a warp's sixteen mesh points, row by row.
std::vector<PointF> transformHandlePoints(const TransformSession& session);

inline bool isFinite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The current tool's size in picture pixels: a painting brush's own size (20 without settings),
// a retouch brush's (30 without settings), red eye's circle, or the quick-select size.
double brushSize(const LumatelModel& model);

// The ring's radius in view points for a size in picture pixels: half the size on screen, at
// least 2.
double ringRadius(double size, double zoom);

// "x 12  y 345" for the pixel under a document point; none outside the picture.
std::optional<std::string> cursorInfoText(PointF document, int width, int height);

// How far the black dashes have marched at a time (seconds), in view points: one period of 8
// in 0.6 seconds, from 0 up to just below 8, where the pattern looks as it did at 0.
double antsPhase(double seconds);

}  // namespace OverlayGeometry
}  // namespace lumatel
