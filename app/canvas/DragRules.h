// The rules a drag on the canvas and its release follow, apart from the widget: whole-pixel
// move offsets, crop rectangles held to the canvas, the geometry of a transform dragged by one
// of its handles, the step name of a brush stroke, a new shape's box and a tool's size after a
// bracket key. Pure functions.
//
// Every transform change is computed from the geometry at the press, never from the previous
// drag event, so the transform follows the pointer without drift and one event gives what any
// number of events before it would have ended on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/Tool.h"
#include "engine/document/ShapeSpec.h"
#include "engine/tools/TransformMode.h"
#include "platform/graphics/Geometry.h"

namespace lumatel::DragRules {

// In view points.
inline constexpr double kMarqueeMinimum = 2;
inline constexpr double kGradientMinimum = 3;
inline constexpr double kShapeMinimum = 3;
// A free transform's rotation snaps to this step while Shift is held (15 degrees).
inline constexpr double kRotationStep = 0.2617993877991494;
// A handle no farther than this from its anchor (document pixels) keeps the scale 1.
inline constexpr double kScaleGuard = 0.01;
// Around a retouch stroke's dabs, the pixels its filters reach beyond the brush.
inline constexpr int kRetouchMargin = 2;

// The nearest whole number, halves away from zero, held to the range of int (NaN gives 0).
int rounded(double value);

// The rectangle standardised and cut to the canvas (0, 0, width, height); none when nothing
// of it lies there or it is not finite.
std::optional<RectF> onCanvas(const RectF& rect, double width, double height);

// The rectangle between two points: origin at the smaller coordinates.
RectF between(PointF a, PointF b);

// The crop rectangle `start` dragged by a corner (200 ... 203, in cropHandlePoints order) or its
// body (299) by (dx, dy), standardised and cut to the canvas; any other code leaves it as it
// was, also cut to the canvas.
std::optional<RectF> cropDragged(const RectF& start, std::int64_t code, PointF delta, double width,
                                 double height);

// A transform's geometry: the affine transform of free mode, the corners of perspective mode
// and the mesh of warp mode.
struct TransformGeometry {
  AffineTransform affine;
  std::vector<PointF> corners;
  std::vector<PointF> warp;
  friend bool operator==(const TransformGeometry&, const TransformGeometry&) = default;
};

// The geometry at the press (`start`) dragged by the handle from `from` to `to` (document
// points): in free mode the body (-1) moves, 100 rotates about the middle of the source
// rectangle (snapped to 15 degrees with Shift) and 0 ... 7 scale from the opposite side or
// corner in the source's own axes (a corner proportionally with Shift); in perspective mode a
// corner 0 ... 3 or, with -1, all four move; in warp mode a mesh point 0 ... 15 or, with -1,
// all of them. Any other code leaves the geometry as it was.
TransformGeometry transformDragged(TransformMode mode, std::int64_t code,
                                   const TransformGeometry& start, const RectF& source, PointF from,
                                   PointF to, bool shift);

// The history step of a finished brush stroke: the eraser's and smudge's whatever they painted,
// else by what the stroke painted, the mask or the pixels.
std::string paintStepName(Tool tool, bool paintedMask);

// A new shape from the template and the drag: a line runs from the press to the release; any
// other kind fills the box between them, square (each side the longer one, from the box's top
// left corner) with Shift.
ShapeSpec shapeDragged(ShapeSpec spec, PointF from, PointF to, bool shift);

// A size scaled by a bracket key's factor and held to low ... high.
double adjustedSize(double size, double factor, double low, double high);

}  // namespace lumatel::DragRules
