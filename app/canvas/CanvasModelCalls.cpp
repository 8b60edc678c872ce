/*
 * Fills a table of functions with the model's own operations. Nothing is captured: each function
 * gets its model with the call, so one table serves whichever model the caller passes. The full
 * model header is needed here because the table's own header only declares the class.
 */
#include "app/canvas/CanvasModelCalls.h"

#include "app/model/LumatelModel.h"

namespace lumatel {

CanvasModelCalls CanvasModelCalls::standard() {
  CanvasModelCalls calls;
  calls.select = [](LumatelModel& model, const Uuid& id) { model.select(id); };
  calls.applyCrop = [](LumatelModel& model) { model.applyCrop(); };
  // The one entry that returns something; an empty result reaches the caller as it is.
  calls.selectionSource = [](LumatelModel& model) { return model.selectionSource(); };
  calls.setSelection = [](LumatelModel& model, const SelectionMask& mask, const std::string& name,
                          SelectionOp op) { model.setSelection(mask, name, op); };
  calls.deselect = [](LumatelModel& model) { model.deselect(); };
  calls.clearPixels = [](LumatelModel& model) { model.clearPixels(); };
  calls.open = [](LumatelModel& model, const std::filesystem::path& file) { model.open(file); };
  calls.importAsLayer = [](LumatelModel& model, const std::filesystem::path& file) {
    model.importAsLayer(file);
  };
  return calls;
}

}  // namespace lumatel
