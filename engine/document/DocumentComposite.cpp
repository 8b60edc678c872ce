#include "engine/document/DocumentComposite.h"

#include <vector>

#include "engine/core/Compositor.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel {
namespace {

// The visible pixel layers of the tree in stacking order, those of a hidden group left out.
void gatherPixelLayers(std::span<const LumatelLayer> layers, const TileGrid& grid,
                       std::vector<CompositeInput>& inputs) {
  for (const LumatelLayer& layer : layers) {
    if (!layer.isVisible) continue;
    if (layer.isGroup()) {
      gatherPixelLayers(layer.children, grid, inputs);
      continue;
    }
    if (layer.kind != LumatelLayerKind::pixel || !layer.pixels || layer.pixels->grid() != grid) {
      continue;
    }
    inputs.emplace_back(layer.pixels->tiles(),
                        static_cast<float>(layer.opacity * layer.fillOpacity), layer.blendMode,
                        layer.isClipping, true);
  }
}

}  // namespace

RGBABuffer compositeLayers(std::span<const LumatelLayer> layers, const TileGrid& grid,
                           RenderCache&) {
  std::vector<CompositeInput> inputs;
  gatherPixelLayers(layers, grid, inputs);
  if (inputs.empty()) return RGBABuffer(grid.width(), grid.height());
  return Compositor::flatten(inputs, grid);
}

std::optional<Image> LumatelDocument::flattenedImage() const {
  return compositeLayers(layers_, grid_, cache_).makeCGImage();
}

}  // namespace lumatel
