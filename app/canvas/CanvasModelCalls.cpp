#include "app/canvas/CanvasModelCalls.h"

#include "app/model/LumatelModel.h"

namespace lumatel {

// The model does not offer the sampled picture and the combining of a mask with the selection
// yet, so those two entries stay empty and the magic wand ends without an effect until it does.
CanvasModelCalls CanvasModelCalls::standard() {
  CanvasModelCalls calls;
  calls.select = [](LumatelModel& model, const Uuid& id) { model.select(id); };
  calls.applyCrop = [](LumatelModel& model) { model.applyCrop(); };
  return calls;
}

}  // namespace lumatel
