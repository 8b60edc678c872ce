// Painting a whole list of stroke points in one call.
#include "engine/paint/BrushStroke.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

IRect OmbrelDocument::paintStroke(const std::vector<StrokePoint>& points,
                                  const BrushSettings& brush, const OmbrelColor& color,
                                  const LayerPtr& layer, std::uint64_t seed) {
  // A null layer means the active one; at() throws std::out_of_range if activeIndex_ names no
  // layer, a negative index turning huge in the cast.
  const LayerPtr& target = layer ? layer : layers_.at(static_cast<std::size_t>(activeIndex_));
  if (target->isLocked || points.empty()) return IRect::zero;
  BrushStroke stroke(*this, target, brush, color, seed);
  for (const StrokePoint& point : points) stroke.add(point);
  // dirty() is read only once the stroke has been finished.
  stroke.end();
  return stroke.dirty();
}

}  // namespace lumatel
