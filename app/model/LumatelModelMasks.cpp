// Mask operations on the active layer, with mask editing kept in step: a new mask is edited at
// once, a deleted or applied one can no longer be.
#include "app/model/LumatelModel.h"

namespace lumatel {

namespace {

// The document's operation on the active layer's mask; refused when that layer has none.
LumatelModel::DocumentEdit onActiveMask(void (LumatelDocument::*operation)(const Uuid&)) {
  return [operation](LumatelDocument& doc) {
    const std::optional<LumatelLayer> active = doc.activeLayer();
    if (!active || !active->hasMask()) return false;
    (doc.*operation)(active->id);
    return true;
  };
}

}  // namespace

void LumatelModel::addMask(NewMask how) {
  act("Add Layer Mask", [how](LumatelDocument& doc) {
    const std::optional<Uuid> active = doc.activeID();
    if (!active) return false;
    doc.addMask(*active, how);
    return true;
  });
  setEditMask(true);
}

void LumatelModel::deleteMask() {
  act("Delete Mask", onActiveMask(&LumatelDocument::deleteMask));
  setEditMask(false);
}

void LumatelModel::applyMask() {
  // On a layer that is not a pixel layer the document keeps the mask; the step is made.
  act("Apply Mask", onActiveMask(&LumatelDocument::applyMask));
  setEditMask(false);
}

void LumatelModel::invertMask() { act("Invert Mask", onActiveMask(&LumatelDocument::invertMask)); }

void LumatelModel::toggleMaskEnabled() {
  const std::optional<Uuid> active = activeID();
  if (!active) return;
  setLayer(*active, "Mask On / Off", false,
           [](LumatelLayer& layer) { layer.maskEnabled = !layer.maskEnabled; });
}

}  // namespace lumatel
