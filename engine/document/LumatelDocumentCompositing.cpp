// The layered document's operations that composite layers into plain pixels: rasterizing,
// merging down, flattening and stamping, all through one compositing routine.
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel {
namespace {

// A layer holding composited pixels loses what generated them and its effects, which are now
// in the pixels.
void becomePixels(LumatelLayer& layer, TileSet pixels) {
  layer.kind = LumatelLayerKind::pixel;
  layer.pixels = std::move(pixels);
  layer.text.reset();
  layer.shape.reset();
  layer.fill.reset();
  layer.children.clear();
  layer.effects = EffectsSpec();
  layer.fillOpacity = 1;
}

}  // namespace

TileSet LumatelDocument::compositeRaster(std::span<const LumatelLayer> layers) const {
  return TileSet::from(
      LumatelRenderer::flatten(LumatelRenderer::plan(layers, grid_, cache_), grid_));
}

void LumatelDocument::rasterize(const Uuid& id) {
  const std::optional<LumatelLayer> found = layer(id);
  if (!found || found->kind == LumatelLayerKind::pixel || found->isAdjustment()) return;
  // The content alone at full strength, in its own fill opacity: the layer keeps its opacity,
  // mode, mask, clipping and visibility and applies them to the pixels as it did to the content.
  // Its fill opacity becomes 1, since the pixels already hold it (and would otherwise scale
  // the baked effects, or start to apply a group's, which groups ignore).
  LumatelLayer copy = *found;
  copy.opacity = 1;
  copy.blendMode = BlendMode::normal;
  copy.isClipping = false;
  copy.mask.reset();
  copy.isVisible = true;
  TileSet pixels = compositeRaster(std::span(&copy, 1));
  update(id, true, [&](LumatelLayer& target) { becomePixels(target, std::move(pixels)); });
  markAllDirty();
}

void LumatelDocument::mergeDown(const Uuid& id) {
  const std::optional<LayerContainer> found = container(id);
  if (!found || found->index == 0) return;
  std::vector<LumatelLayer>& list = siblings(found->parent);
  const auto upper = static_cast<std::size_t>(found->index);
  LumatelLayer lower = list[upper - 1];
  // A hidden lower layer would composite as nothing, and the merge would lose both layers'
  // pixels under its hidden flag.
  if (lower.isAdjustment() || lower.isGroup() || !lower.isVisible) return;
  const bool normal = lower.blendMode == BlendMode::normal;
  LumatelLayer base = lower;
  if (!normal) {
    // The merged layer keeps blending with what lies below as the lower layer did.
    base.opacity = 1;
    base.blendMode = BlendMode::normal;
  }
  const std::vector<LumatelLayer> pair{base, list[upper]};
  becomePixels(lower, compositeRaster(pair));
  lower.mask.reset();
  lower.isClipping = false;
  if (normal) lower.opacity = 1;
  lower.bumpVersion();
  const Uuid merged = lower.id;
  list[upper - 1] = std::move(lower);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(upper));
  activeID_ = merged;
  markAllDirty();
}

void LumatelDocument::flattenImage() {
  LumatelLayer background(Uuid::random(), "Background", LumatelLayerKind::pixel);
  background.pixels = compositeRaster(layers_);
  activeID_ = background.id;
  layers_.clear();
  layers_.push_back(std::move(background));
  markAllDirty();
}

Uuid LumatelDocument::stampVisible() {
  LumatelLayer stamp(Uuid::random(), uniqueName("Stamp"), LumatelLayerKind::pixel);
  stamp.pixels = compositeRaster(layers_);
  const Uuid id = stamp.id;
  layers_.push_back(std::move(stamp));
  activeID_ = id;
  markAllDirty();
  return id;
}

std::map<int, Image> LumatelDocument::tileImages(std::span<const int> tiles) const {
  return LumatelRenderer::tileImages(*this, tiles);
}

RGBABuffer LumatelDocument::flattened() const { return LumatelRenderer::flatten(*this); }

}  // namespace lumatel
