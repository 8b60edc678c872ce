// What the current mouse drag on the canvas does: started by a press, continued by the drag
// events and ended at the release, which commits its work as one history step. The strokes
// belong to the drag and end with it.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/Tile.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelBrushStroke;
class RetouchStroke;

namespace drag {

struct None {};      // no drag: the resting state
struct Pan {};       // the view follows the pointer (Space held or the hand tool)
struct Marquee {};   // a rectangle or ellipse selection
struct Lasso {};     // a freehand lasso
struct Gradient {};  // a gradient line
struct Shape {};     // a new shape
struct Crop {};      // a new crop rectangle
struct Quick {};     // a quick-select stroke

// A brush, eraser or smudge stroke on the layer's pixels, or on its mask when `mask` is set.
struct Paint {
  std::shared_ptr<LumatelBrushStroke> stroke;
  bool mask = false;
};
// A retouch stroke on the layer's pixels, or on its mask when `mask` is set. `stored` holds the
// tiles last written into the layer: any other tiles there mean that something replaced them
// (an undo, a restore) and the stroke must not write over it.
struct Retouch {
  std::shared_ptr<RetouchStroke> stroke;
  Uuid layer;
  bool mask = false;
  std::vector<TilePtr> stored;
};
// The move tool drags the layer; the ghost shows it.
struct Move {
  Uuid layer;
};
// A handle: 0 and up index the transform's handle points, -1 is the body of the transformed
// quad, 100 rotation outside a free transform, 200 ... 203 the crop rectangle's corners and 299
// its body.
struct Handle {
  std::int64_t code = 0;
};

}  // namespace drag

using Drag =
    std::variant<drag::None, drag::Paint, drag::Retouch, drag::Move, drag::Handle, drag::Pan,
                 drag::Marquee, drag::Lasso, drag::Gradient, drag::Shape, drag::Crop, drag::Quick>;

}  // namespace lumatel
