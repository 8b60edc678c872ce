/*
 * Sets up a document's layer stack over one tile grid and keeps the state around it: the active
 * index, the dirty tiles, the selection and a content digest. Both public constructors delegate to
 * the private one for the grid and dpi, then build or check the stack. They end with resetHistory,
 * so that the first history step holds the finished stack.
 */
#include "engine/paint/OmbrelDocument.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/RGBABuffer.h"
#include "engine/paint/LayerOnGrid.h"

namespace lumatel {

OmbrelDocument::OmbrelDocument(const TileGrid& grid, double dpi) : grid_(grid), dpi_(dpi) {}

OmbrelDocument::OmbrelDocument(std::int64_t width, std::int64_t height, double dpi,
                               std::optional<OmbrelColor> background)
    : OmbrelDocument(TileGrid(std::max<std::int64_t>(width, 1), std::max<std::int64_t>(height, 1)),
                     dpi) {
  if (background) {
    auto base = std::make_shared<Layer>("Background", grid_);
    // A colour without alpha premultiplies to zero bytes, so the layer is left unfilled rather
    // than given tiles that show nothing.
    if (background->a > 0) fillLayer(*base, *background);
    layers_.push_back(std::move(base));
    layers_.push_back(std::make_shared<Layer>("Layer 1", grid_));
    activeIndex_ = 1;
  } else {
    layers_.push_back(std::make_shared<Layer>("Layer 1", grid_));
  }
  resetHistory();
}

namespace {

// File readers pass sizes from outside: a canvas needs at least one pixel on each side.
TileGrid readerGrid(std::int64_t width, std::int64_t height) {
  // Runs while the arguments of the delegated constructor are evaluated, so a bad size throws
  // before any member exists.
  if (width < 1 || height < 1) {
    throw PixelSizeError("A picture must be at least 1 × 1 pixels; this one is " +
                         std::to_string(width) + " × " + std::to_string(height) + ".");
  }
  return TileGrid(width, height);
}

}  // namespace

OmbrelDocument::OmbrelDocument(std::int64_t width, std::int64_t height, double dpi,
                               std::vector<LayerPtr> layers, int active)
    : OmbrelDocument(readerGrid(width, height), dpi) {
  for (const LayerPtr& layer : layers) {
    // Tested first because requireOnGrid dereferences the layer.
    if (!layer) throw std::invalid_argument("a painting document was given a missing layer");
    requireOnGrid(*layer, grid_);
  }
  layers_ = std::move(layers);
  if (layers_.empty()) layers_.push_back(std::make_shared<Layer>("Layer 1", grid_));
  // A damaged file may name a layer that is not there; the nearest one becomes active.
  setActiveIndex(active);
  resetHistory();
}

void OmbrelDocument::setActiveIndex(int index) {
  // With three layers, 7 becomes 2 and -1 becomes 0. The empty stack needs its own case, as
  // std::clamp is undefined when the upper bound, here -1, lies below the lower.
  activeIndex_ = layers_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(layers_.size()) - 1);
}

std::optional<int> OmbrelDocument::index(const Uuid& id) const {
  const auto found = std::find_if(layers_.begin(), layers_.end(),
                                  [&](const LayerPtr& layer) { return layer->id() == id; });
  if (found == layers_.end()) return std::nullopt;
  return static_cast<int>(found - layers_.begin());
}

void OmbrelDocument::markDirty(const IRect& rect) {
  grid_.forEachTile(rect, [this](int tile) { dirtyTiles_.insert(tile); });
}

void OmbrelDocument::markAllDirty() {
  dirtyTiles_.clear();
  // The indices ascend from an emptied set, so the end is always the right hint and each insertion
  // takes amortised constant time.
  for (int i = 0; i < grid_.count(); ++i) dirtyTiles_.insert(dirtyTiles_.end(), i);
}

void OmbrelDocument::fillLayer(Layer& layer, const OmbrelColor& color) {
  layer.fillAll(premultipliedBytes(color));
  markAllDirty();
}

void OmbrelDocument::selectAll() { selection_ = Selection::all(width(), height()); }

void OmbrelDocument::invertSelection() {
  if (selection_) selection_ = selection_->inverted();
}

std::uint64_t OmbrelDocument::fingerprint() const {
  using OmbrelEngine::fnvMix;
  std::uint64_t h = OmbrelEngine::kFnvOffsetBasis;
  h = fnvMix(h, static_cast<std::uint64_t>(width()));
  h = fnvMix(h, static_cast<std::uint64_t>(height()));
  // The dpi, active index, selection and onion skin stay out of the digest, so changing them
  // leaves it the same.
  for (const LayerPtr& layer : layers_) h = fnvMix(h, layer->fingerprint());
  return h;
}

}  // namespace lumatel
