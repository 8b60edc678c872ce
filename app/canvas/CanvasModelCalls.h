// The model operations the canvas's tools hand their results to, gathered in one place: making
// a text layer active, applying the crop rectangle, the picture the selection tools sample, a
// new selection from a mask, dropping the selection, clearing the selected pixels, and opening
// or placing a dropped file. Each entry names the model call the tool makes; the canvas calls
// an entry only when it is set, and an action whose entry is empty ends without an effect.
//
// standard() holds the model's own operations; tests put fakes in their place to watch what
// a tool asks for.
#pragma once

#include <filesystem>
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
  // The selection goes ("Deselect").
  std::function<void(LumatelModel&)> deselect;
  // The selected pixels of the active layer or mask are cleared.
  std::function<void(LumatelModel&)> clearPixels;
  // The file opens as a new picture, or is placed as a layer of the current one; a file that
  // cannot be read raises the model's alert.
  std::function<void(LumatelModel&, const std::filesystem::path&)> open;
  std::function<void(LumatelModel&, const std::filesystem::path&)> importAsLayer;

  static CanvasModelCalls standard();
};

}  // namespace lumatel
