#include "app/canvas/CanvasModelCalls.h"

#include "app/model/LumatelModel.h"

namespace lumatel {

CanvasModelCalls CanvasModelCalls::standard() {
  CanvasModelCalls calls;
  calls.select = [](LumatelModel& model, const Uuid& id) { model.select(id); };
  calls.applyCrop = [](LumatelModel& model) { model.applyCrop(); };
  calls.selectionSource = [](LumatelModel& model) { return model.selectionSource(); };
  calls.setSelection = [](LumatelModel& model, const SelectionMask& mask, const std::string& name,
                          SelectionOp op) { model.setSelection(mask, name, op); };
  return calls;
}

}  // namespace lumatel
