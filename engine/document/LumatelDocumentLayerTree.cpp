// The layer tree operations of the layered document: lookups by id and by path, edits in
// place, the panel's rows, unique names, insertion of new layers and the whole-canvas
// selection commands.
#include <stdexcept>
#include <unordered_set>

#include "engine/core/AdjustmentSpec.h"
#include "engine/document/LayerNames.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel {
namespace {

// Finds layers by a depth-first search for their id, which yields a path of child indexes from the
// root list, and follows such paths back to a layer or to the list that holds it. Lookups by id
// hand out copies, while edits reach the stored layers by reference through update and
// withSiblings. New layers pass through insert, which places them, makes them active and marks the
// canvas dirty. A path is only good until the lists it runs through change.
bool searchPath(const std::vector<LumatelLayer>& list, const Uuid& id, IndexPath& path) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    path.push_back(static_cast<int>(i));
    if (list[i].id == id || searchPath(list[i].children, id, path)) return true;
    path.pop_back();
  }
  return false;
}

// Serves const and mutable lists alike. A negative index is refused before the cast, which would
// turn it into a huge one; an index past the end throws the same exception type from at().
template <class Layers>
auto& element(Layers& list, int index) {
  if (index < 0) throw std::out_of_range("layer index below 0");
  return list.at(static_cast<std::size_t>(index));
}

// Lists run from bottom to top, rows from top to bottom, hence the reverse walk. The list A, G
// with an expanded G holding B, C gives G at depth 0, C and B at depth 1, then A at depth 0.
void appendRows(const std::vector<LumatelLayer>& list, int depth, std::vector<LayerRow>& rows) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    rows.push_back(LayerRow{it->id, depth, *it});
    if (it->isGroup() && it->isExpanded) appendRows(it->children, depth + 1, rows);
  }
}

// A parent comes before its children, and its copy still contains them, so a nested layer appears
// both inside its group's copy and as an entry of its own.
void appendSubtrees(const std::vector<LumatelLayer>& list, std::vector<LumatelLayer>& out) {
  for (const LumatelLayer& layer : list) {
    out.push_back(layer);
    appendSubtrees(layer.children, out);
  }
}

void collectNames(const std::vector<LumatelLayer>& list, std::unordered_set<std::string>& names) {
  for (const LumatelLayer& layer : list) {
    names.insert(layer.name);
    collectNames(layer.children, names);
  }
}

}  // namespace

std::optional<IndexPath> LumatelDocument::path(const Uuid& id) const {
  IndexPath found;
  if (!searchPath(layers_, id, found)) return std::nullopt;
  return found;
}

// The path {2, 0} gives the first child of the third root layer. The result refers into the tree,
// so a later change to the lists can leave it dangling.
const LumatelLayer& LumatelDocument::layer(const IndexPath& path) const {
  if (path.empty()) throw std::out_of_range("an empty path names no layer");
  const LumatelLayer* found = &element(layers_, path.front());
  for (std::size_t i = 1; i < path.size(); ++i) found = &element(found->children, path[i]);
  return *found;
}

std::optional<LumatelLayer> LumatelDocument::layer(const std::optional<Uuid>& id) const {
  if (!id) return std::nullopt;
  const std::optional<IndexPath> found = path(*id);
  if (!found) return std::nullopt;
  return layer(*found);
}

// Splits the path into the parent's path and the last index: {2, 0} becomes parent {2} and index
// 0. A root layer gets an empty parent, which siblings() takes as the root list.
std::optional<LayerContainer> LumatelDocument::container(const Uuid& id) const {
  std::optional<IndexPath> found = path(id);
  if (!found) return std::nullopt;
  const int index = found->back();
  found->pop_back();
  return LayerContainer{std::move(*found), index};
}

std::vector<LumatelLayer>& LumatelDocument::siblings(const IndexPath& parent) {
  std::vector<LumatelLayer>* list = &layers_;
  for (int index : parent) list = &element(*list, index).children;
  return *list;
}

void LumatelDocument::withSiblings(const IndexPath& parent,
                                   const std::function<void(std::vector<LumatelLayer>&)>& edit) {
  edit(siblings(parent));
}

// For an unknown id the edit is not called and the result is false. Nothing is marked dirty here,
// so a caller that changes the picture has to do that itself, as rasterize does.
bool LumatelDocument::update(const Uuid& id, bool bumpVersion,
                             const std::function<void(LumatelLayer&)>& edit) {
  const std::optional<LayerContainer> found = container(id);
  if (!found) return false;
  LumatelLayer& target = element(siblings(found->parent), found->index);
  edit(target);
  if (bumpVersion) target.bumpVersion();
  return true;
}

std::vector<LayerRow> LumatelDocument::rows() const {
  std::vector<LayerRow> out;
  appendRows(layers_, 0, out);
  return out;
}

std::vector<LumatelLayer> LumatelDocument::allLayers() const {
  std::vector<LumatelLayer> out;
  appendSubtrees(layers_, out);
  return out;
}

// Names are gathered from the whole tree, groups included, and the lowest free number wins: with
// "Layer 1" and "Layer 3" taken, the result is "Layer 2".
std::string LumatelDocument::uniqueName(std::string_view base) const {
  std::unordered_set<std::string> taken;
  collectNames(layers_, taken);
  for (std::size_t n = 1;; ++n) {
    std::string candidate = std::string(base) + " " + std::to_string(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

Uuid LumatelDocument::insert(LumatelLayer layer, bool aboveActive) {
  // Read before the layer is moved into a list.
  const Uuid id = layer.id;
  // The new layer joins the active layer's own list, one index higher and so directly above it,
  // even inside a group. With no active layer, or an active id that is not in the tree, it goes on
  // top of the root list.
  const std::optional<LayerContainer> active =
      aboveActive && activeID_ ? container(*activeID_) : std::nullopt;
  if (active) {
    std::vector<LumatelLayer>& list = siblings(active->parent);
    list.insert(list.begin() + active->index + 1, std::move(layer));
  } else {
    layers_.push_back(std::move(layer));
  }
  activeID_ = id;
  markAllDirty();
  return id;
}

Uuid LumatelDocument::addPixelLayer(std::optional<std::string> name) {
  // A given name is used as it is, even if another layer has it; only the default is made unique.
  std::string layerName = name ? std::move(*name) : uniqueName("Layer");
  return insert(LumatelLayer::pixelLayer(std::move(layerName), grid_), true);
}

Uuid LumatelDocument::addAdjustment(AdjustmentType type) {
  LumatelLayer layer(Uuid::random(), uniqueName(displayName(type)), LumatelLayerKind::adjustment);
  layer.adjustment = AdjustmentSpec(type);
  return insert(std::move(layer), true);
}

Uuid LumatelDocument::addFill(const FillSpec& spec) {
  LumatelLayer layer(Uuid::random(), uniqueName(fillLayerBase(spec.kind)), LumatelLayerKind::fill);
  layer.fill = spec;
  return insert(std::move(layer), true);
}

Uuid LumatelDocument::addText(const TextSpec& spec) {
  std::optional<std::string> name = textLayerName(spec.text);
  LumatelLayer layer(Uuid::random(), name ? std::move(*name) : uniqueName("Text"),
                     LumatelLayerKind::text);
  layer.text = spec;
  return insert(std::move(layer), true);
}

Uuid LumatelDocument::addShape(const ShapeSpec& spec) {
  LumatelLayer layer(Uuid::random(), uniqueName(shapeLayerBase(spec.kind)),
                     LumatelLayerKind::shape);
  layer.shape = spec;
  return insert(std::move(layer), true);
}

void LumatelDocument::selectAll() { selection_ = Selection::all(width(), height()); }

void LumatelDocument::deselect() { selection_.reset(); }

void LumatelDocument::invertSelection() {
  // Without a selection this does nothing, rather than treating the absence as all or none of the
  // canvas.
  if (selection_) selection_ = selection_->inverted();
}

}  // namespace lumatel
