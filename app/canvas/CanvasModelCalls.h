// The model operations some presses hand their result to, gathered in one place: making a text
// layer active, applying the crop rectangle, the picture the selection tools sample, and a new
// selection from a mask. Each entry names the model call the press makes; the canvas calls an
// entry only when it is set, and a press whose entry is empty ends without an effect.
//
// standard() holds the model's own operations where the model offers them; tests put fakes
// in their place to watch what a press asks for.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/RGBABuffer.h"
#include "engine/paint/SelectionOp.h"
#include "engine/tools/SelectionMask.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelModel;

struct CanvasModelCalls {
  // The layer becomes active, without a history step.
  std::function<void(LumatelModel&, const Uuid&)> select;
  // The picture is cropped to the crop rectangle ("Crop").
  std::function<void(LumatelModel&)> applyCrop;
  // The picture the selection tools sample: the active layer's pixels or the flattened
  // picture; none without a picture.
  std::function<std::optional<RGBABuffer>(LumatelModel&)> selectionSource;
  // The mask combined with the selection by the operation, committed under the name.
  std::function<void(LumatelModel&, const SelectionMask&, const std::string&, SelectionOp)>
      setSelection;

  static CanvasModelCalls standard();
};

}  // namespace lumatel
