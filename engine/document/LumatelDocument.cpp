/*
 * Constructs documents, tracks the tiles to redraw and captures the states that history steps
 * hold. Every public constructor delegates to the private one for grid and resolution, then puts
 * layers and active id in place before resetHistory(), because the first step records the tree as
 * it stands at that moment. Dirty tiles gather in one set until takeDirtyTiles() empties it.
 */
#include "engine/document/LumatelDocument.h"

#include <algorithm>

#include "engine/core/OmbrelEngine.h"

namespace lumatel {
namespace {

TileGrid canvasGrid(std::int64_t width, std::int64_t height) {
  return TileGrid(std::max<std::int64_t>(width, 1), std::max<std::int64_t>(height, 1));
}

// Descends into children, so pruneCache() also keeps the entries of layers nested in groups.
void collectIDs(const std::vector<LumatelLayer>& layers, std::unordered_set<Uuid>& ids) {
  for (const LumatelLayer& layer : layers) {
    ids.insert(layer.id);
    collectIDs(layer.children, ids);
  }
}

}  // namespace

LumatelDocument::LumatelDocument(const TileGrid& grid, double dpi) : grid_(grid), dpi_(dpi) {}

LumatelDocument::LumatelDocument(std::int64_t width, std::int64_t height, double dpi,
                                 std::optional<OmbrelColor> background)
    : LumatelDocument(canvasGrid(width, height), dpi) {
  LumatelLayer layer = LumatelLayer::pixelLayer(background ? "Background" : "Layer 1", grid_);
  if (background && background->a > 0) layer.pixels->fillAll(premultipliedBytes(*background));
  activeID_ = layer.id;
  layers_.push_back(std::move(layer));
  resetHistory();
}

LumatelDocument::LumatelDocument(std::int64_t width, std::int64_t height, double dpi,
                                 std::vector<LumatelLayer> layers, std::optional<Uuid> active)
    : LumatelDocument(canvasGrid(width, height), dpi) {
  adopt(std::move(layers), active);
}

LumatelDocument::LumatelDocument(const RGBABuffer& image, double dpi, std::string name)
    : LumatelDocument(canvasGrid(image.width(), image.height()), dpi) {
  LumatelLayer layer(Uuid::random(), std::move(name), LumatelLayerKind::pixel);
  layer.pixels = TileSet::from(image);
  // Read before the layer is moved into the list, because adopt() still needs it afterwards.
  const Uuid id = layer.id;
  std::vector<LumatelLayer> layers;
  layers.push_back(std::move(layer));
  adopt(std::move(layers), id);
}

void LumatelDocument::adopt(std::vector<LumatelLayer> layers, std::optional<Uuid> active) {
  layers_ = std::move(layers);
  if (layers_.empty()) layers_.push_back(LumatelLayer::pixelLayer("Layer 1", grid_));
  // The list is bottom first, so back() is the top layer; the line above guarantees that there is
  // one.
  activeID_ = active ? *active : layers_.back().id;
  resetHistory();
}

LumatelDocument::Date LumatelDocument::now() const {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

std::unordered_set<Uuid> LumatelDocument::layerIDs() const {
  std::unordered_set<Uuid> ids;
  collectIDs(layers_, ids);
  return ids;
}

void LumatelDocument::pruneCache() const { cache_.prune(layerIDs()); }

void LumatelDocument::markDirty(const IRect& rect) {
  for (int tile : grid_.tiles(rect)) dirtyTiles_.insert(tile);
}

void LumatelDocument::markDirty(std::span<const int> tiles) {
  dirtyTiles_.insert(tiles.begin(), tiles.end());
}

void LumatelDocument::markAllDirty() {
  dirtyTiles_.clear();
  // Indices arrive in ascending order, so the end() hint is always right and each insertion takes
  // amortised constant time.
  for (int i = 0; i < grid_.count(); ++i) dirtyTiles_.insert(dirtyTiles_.end(), i);
}

std::vector<int> LumatelDocument::takeDirtyTiles() {
  std::vector<int> tiles(dirtyTiles_.begin(), dirtyTiles_.end());
  dirtyTiles_.clear();
  return tiles;
}

LumatelDocument::State LumatelDocument::capture() {
  // Must come before the copy below: the copied layers share their tiles with the live tree, and a
  // later write to an unfrozen tile would alter the captured state.
  for (const LumatelLayer& layer : layers_) layer.freezeAll();
  return State{grid_, layers_, activeID_, selection_, dpi_};
}

void LumatelDocument::resetHistory() {
  history_.clear();
  // Holds the distinct tiles of the states in history_, so the two are emptied together; otherwise
  // tiles of discarded steps would still be counted.
  historyTiles_.clear();
  appendStep("Open", now());
  cursor_ = 0;
}

std::uint64_t LumatelDocument::fingerprint() const {
  using OmbrelEngine::fnvMix;
  std::uint64_t h = OmbrelEngine::kFnvOffsetBasis;
  h = fnvMix(h, static_cast<std::uint64_t>(grid_.width()));
  h = fnvMix(h, static_cast<std::uint64_t>(grid_.height()));
  // Mixing depends on order, so the same layers stacked differently hash differently, as do
  // canvases of 200 by 100 and 100 by 200.
  for (const LumatelLayer& layer : layers_) h = fnvMix(h, layer.fingerprint());
  return h;
}

}  // namespace lumatel
