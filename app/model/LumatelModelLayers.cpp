// Layer operations: adding, grouping, duplicating, deleting, moving, merging, flattening,
// stamping and rasterizing layers, choosing the active one, and a layer's visibility, lock,
// clipping and name.
#include <string_view>

#include "app/model/LumatelModel.h"

namespace lumatel {

namespace {

// Kinds are told apart by their stored identifiers, the form files and panels use.
bool hasKind(const LumatelLayer& layer, std::string_view kind) {
  // A comparison of text: a misspelt kind still compiles and simply never matches.
  return rawValue(layer.kind) == kind;
}

}  // namespace

// Empty in two cases that callers cannot tell apart: no picture is open, or the open one has no
// active layer.
std::optional<Uuid> LumatelModel::activeID() const {
  const std::shared_ptr<LumatelDocument> document = doc();
  if (!document) return std::nullopt;
  return document->activeID();
}

void LumatelModel::addLayer() {
  act("New Layer", [](LumatelDocument& doc) {
    doc.addPixelLayer();
    return true;
  });
}

void LumatelModel::addAdjustment(AdjustmentType type) {
  act("New " + std::string(displayName(type)), [type](LumatelDocument& doc) {
    doc.addAdjustment(type);
    return true;
  });
}

void LumatelModel::addFill(FillKind kind) {
  act("New Fill Layer", [this, kind](LumatelDocument& doc) {
    // The paint colours as they are when the step runs; the rest as a new fill has them.
    FillSpec spec(kind);
    spec.color1 = RGBA(primary_);
    spec.color2 = RGBA(secondary_);
    doc.addFill(spec);
    return true;
  });
}

void LumatelModel::addGroup() {
  act("New Group", [](LumatelDocument& doc) {
    // With an active layer the group is made around it; without one a new group layer under an
    // unused name is inserted instead.
    if (const std::optional<Uuid> active = doc.activeID()) {
      // An active id that names no layer groups nothing; the step is made all the same.
      doc.group({*active});
    } else {
      doc.insert(LumatelLayer(Uuid::random(), doc.uniqueName("Group"), LumatelLayerKind::group),
                 true);
    }
    return true;
  });
}

void LumatelModel::ungroup() {
  act("Ungroup", [](LumatelDocument& doc) {
    const std::optional<LumatelLayer> active = doc.activeLayer();
    // Answering false makes no step. An active id that names no layer ends here too, because the
    // layer itself is looked up.
    if (!active || !hasKind(*active, "group")) return false;
    doc.ungroup(active->id);
    return true;
  });
}

void LumatelModel::duplicateLayer() {
  act("Duplicate Layer", [](LumatelDocument& doc) {
    const std::optional<Uuid> active = doc.activeID();
    // The step stands only if the document hands back a duplicate; without an active layer the &&
    // stops before the empty id is read.
    return active && doc.duplicate(*active).has_value();
  });
}

void LumatelModel::deleteLayer(std::optional<Uuid> id) {
  act("Delete Layer", [id](LumatelDocument& doc) {
    // An id passed in wins over the active layer, so a layer can be deleted without being selected
    // first.
    const std::optional<Uuid> target = id ? id : doc.activeID();
    if (!target) return false;
    doc.deleteLayer(*target);
    return true;
  });
}

void LumatelModel::moveLayer(bool up) {
  act(up ? "Move Layer Up" : "Move Layer Down", [up](LumatelDocument& doc) {
    const std::optional<Uuid> active = doc.activeID();
    if (!active) return false;
    // Up is an offset of +1 and down of -1.
    doc.move(*active, up ? 1 : -1);
    return true;
  });
}

void LumatelModel::mergeDown() {
  act("Merge Down", [](LumatelDocument& doc) {
    const std::optional<Uuid> active = doc.activeID();
    if (!active) return false;
    doc.mergeDown(*active);
    return true;
  });
}

void LumatelModel::flatten() {
  act("Flatten Image", [](LumatelDocument& doc) {
    doc.flattenImage();
    return true;
  });
}

void LumatelModel::stampVisible() {
  act("Stamp Visible", [](LumatelDocument& doc) {
    doc.stampVisible();
    return true;
  });
}

void LumatelModel::rasterize() {
  act("Rasterize Layer", [](LumatelDocument& doc) {
    const std::optional<LumatelLayer> active = doc.activeLayer();
    // A pixel layer already is what rasterizing yields, and an adjustment has no picture of its
    // own to turn into pixels. Other kinds, groups included, go on to the document.
    if (!active || hasKind(*active, "pixel") || hasKind(*active, "adjustment")) return false;
    doc.rasterize(active->id);
    return true;
  });
}

// Changes the active layer directly rather than through act, so choosing a layer is not a step of
// its own.
void LumatelModel::select(const Uuid& id) {
  const std::shared_ptr<LumatelDocument> document = doc();
  // Choosing the layer that is already active stops here, which leaves mask editing as it was.
  if (!document || document->activeID() == id) return;
  document->setActiveID(id);
  const std::optional<LumatelLayer> layer = document->layer(id);
  // Mask editing carries over between two layers that both have masks, and ends when the new layer
  // has none, or when the id names no layer.
  if (!layer || !layer->hasMask()) setEditMask(false);
  refresh(false);
}

// The flag is flipped on the layer as the edit finds it, so a second call brings the first state
// back. The layer need not be the active one; the lock and clipping toggles work the same way.
void LumatelModel::toggleVisible(const Uuid& id) {
  setLayer(id, "Show / Hide", false,
           [](LumatelLayer& layer) { layer.isVisible = !layer.isVisible; });
}

void LumatelModel::toggleLock(const Uuid& id) {
  setLayer(id, "Lock", false, [](LumatelLayer& layer) { layer.isLocked = !layer.isLocked; });
}

void LumatelModel::toggleClip(const Uuid& id) {
  setLayer(id, "Clipping Mask", false,
           [](LumatelLayer& layer) { layer.isClipping = !layer.isClipping; });
}

void LumatelModel::rename(const Uuid& id, std::string name) {
  // The edit holds name by reference, so it has to run before rename returns.
  setLayer(id, "Rename Layer", false, [&name](LumatelLayer& layer) { layer.name = name; });
}

}  // namespace lumatel
