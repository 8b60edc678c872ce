#include "app/canvas/CanvasModelCalls.h"

#include "app/model/LumatelModel.h"

namespace lumatel {

// The model does not offer the sampled picture, the combining of a mask with the selection,
// deselecting, clearing and opening files yet: those entries stay empty until it does, and
// the tools that need them end without an effect.
CanvasModelCalls CanvasModelCalls::standard() {
  CanvasModelCalls calls;
  calls.select = [](LumatelModel& model, const Uuid& id) { model.select(id); };
  calls.applyCrop = [](LumatelModel& model) { model.applyCrop(); };
  return calls;
}

}  // namespace lumatel
