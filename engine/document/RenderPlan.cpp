// The render plan: specification keys, content rasters through the render cache, one node per
// layer and the normalisation of clipping.
#include <charconv>
#include <memory>

#include "engine/core/ByteConversion.h"
#include "engine/core/OmbrelEngine.h"
#include "engine/document/GeneratedRasters.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel::LumatelRenderer {
namespace {

// The parts joined one after the other (appending keeps GCC's overlap warning about chained
// string concatenation quiet).
template <class... Parts>
std::string joined(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}

std::string canvasSize(const TileGrid& grid) {
  return joined(std::to_string(grid.width()), "x", std::to_string(grid.height()));
}

// A raster of another grid (a damaged file, a caller's slip) would be read out of bounds: it is
// left out of the plan.
RenderCache::Raster onGrid(RenderCache::Raster raster, const TileGrid& grid) {
  if (raster && raster->grid() != grid) return nullptr;
  return raster;
}

RenderCache::Raster shared(const std::optional<TileSet>& set, const TileGrid& grid) {
  if (!set || set->grid() != grid) return nullptr;
  return std::make_shared<const TileSet>(*set);
}

// The key of the layer's generated content: which kind, the canvas size and its settings;
// nothing when the layer generates none.
std::optional<std::string> contentKey(const LumatelLayer& layer, const TileGrid& grid) {
  switch (layer.kind) {
    case LumatelLayerKind::text:
      if (layer.text) return joined("t", canvasSize(grid), specKey(*layer.text));
      break;
    case LumatelLayerKind::fill:
      if (layer.fill) return joined("f", canvasSize(grid), specKey(*layer.fill));
      break;
    case LumatelLayerKind::shape:
      if (layer.shape) return joined("s", canvasSize(grid), specKey(*layer.shape));
      break;
    default:
      break;
  }
  return std::nullopt;
}

RenderCache::Raster effectRaster(const LumatelLayer& layer, const RenderCache::Raster& raster,
                                 const TileGrid& grid, RenderCache& cache) {
  if (!raster || !layer.effects.needsRaster() || layer.isAdjustment() || layer.isGroup()) {
    return nullptr;
  }
  return onGrid(cache.effect(layer.id, effectKey(layer, grid),
                             [&] { return generated::effects(*raster, layer.effects); }),
                grid);
}

float bounded(double value) { return static_cast<float>(clampUnit(value)); }

PlanNode planNode(const LumatelLayer& layer, const TileGrid& grid, RenderCache& cache) {
  PlanNode node;
  node.kind = layer.kind;
  node.opacity = bounded(layer.opacity);
  node.fill = bounded(layer.fillOpacity);
  node.mode = layer.blendMode;
  node.visible = layer.isVisible;
  node.clipping = layer.isClipping;
  node.raster = contentRaster(layer, grid, cache);
  if (layer.maskEnabled) node.mask = shared(layer.mask, grid);
  // Only adjustment layers are adjusted by their program, so no other kind compiles one.
  if (layer.isAdjustment() && layer.adjustment) {
    node.program = std::make_shared<const AdjustmentProgram>(*layer.adjustment);
  }
  node.under = effectRaster(layer, node.raster, grid, cache);
  if (layer.effects.overlayOn) {
    const RGBA& c = layer.effects.overlayColor;
    node.overlay = PlanOverlay{bounded(c.r), bounded(c.g), bounded(c.b),
                               bounded(layer.effects.overlayOpacity)};
  }
  if (layer.isGroup()) node.children = plan(layer.children, grid, cache);
  return node;
}

// Every clipping node ends up directly above a run that starts with a base which is not an
// adjustment, so the compositor takes each base with the clipping nodes above it as one group.
void normaliseClipping(std::vector<PlanNode>& nodes) {
  const PlanNode* base = nullptr;
  for (PlanNode& node : nodes) {
    if (node.clipping && (!base || base->kind == LumatelLayerKind::adjustment)) {
      node.clipping = false;
    }
    if (!node.clipping) base = &node;
  }
}

}  // namespace

std::string specKeyOfJson(const Json& json) {
  try {
    // The plain JSON type keeps object keys in a sorted map.
    const nlohmann::json sorted = json;
    const std::string text = sorted.dump();
    const std::uint64_t hash = OmbrelEngine::fnv(text.data(), text.size());
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, hash, 16).ptr;
    return std::string(digits, end);
  } catch (const nlohmann::json::exception&) {
    // Text that is not UTF-8 cannot be written as JSON.
    return "?";
  }
}

std::string effectKey(const LumatelLayer& layer, const TileGrid& grid) {
  std::string key = joined(std::to_string(layer.versionStamp), "-", canvasSize(grid), "-",
                           specKey(layer.effects));
  if (layer.isVector()) {
    key.append(joined(specKey(layer.text), specKey(layer.shape), specKey(layer.fill)));
  }
  return key;
}

RenderCache::Raster contentRaster(const LumatelLayer& layer, const TileGrid& grid,
                                  RenderCache& cache) {
  if (layer.kind == LumatelLayerKind::pixel) return shared(layer.pixels, grid);
  const std::optional<std::string> key = contentKey(layer, grid);
  if (!key) return nullptr;
  return onGrid(cache.raster(layer.id, *key, [&] { return generated::content(layer, grid); }),
                grid);
}

std::vector<PlanNode> plan(std::span<const LumatelLayer> layers, const TileGrid& grid,
                           RenderCache& cache) {
  std::vector<PlanNode> nodes;
  nodes.reserve(layers.size());
  for (const LumatelLayer& layer : layers) nodes.push_back(planNode(layer, grid, cache));
  normaliseClipping(nodes);
  return nodes;
}

}  // namespace lumatel::LumatelRenderer
