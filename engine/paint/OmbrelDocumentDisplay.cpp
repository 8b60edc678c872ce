// The painting document as compositor inputs, plain or with onion skin, and the results built
// on them: display images of chosen tiles, the flattened picture, single pixels and snapshots.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Compositor.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {
namespace {

constexpr float kOnionTintStrength = 0.75f;
constexpr double kOnionFalloff = 0.6;

// Hidden layers are passed on with their flag instead of being left out, so in the plain form
// input i is layer i.
CompositeInput plainInput(const Layer& layer) {
  return {layer.tiles(), static_cast<float>(layer.opacity), layer.blendMode, layer.isClipping,
          layer.isVisible};
}

Tint onionTint(const OmbrelColor& color) {
  return {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
          kOnionTintStrength};
}

}  // namespace

std::vector<CompositeInput> OmbrelDocument::compositeInputs(bool forDisplay) const {
  std::vector<CompositeInput> inputs;
  inputs.reserve(layers_.size());
  if (!forDisplay || !onion_.enabled || layers_.size() < 2) {
    for (const LayerPtr& layer : layers_) inputs.push_back(plainInput(*layer));
    return inputs;
  }
  // Blend modes and clipping never apply here: the onion skin shows where each layer's pixels
  // lie, not how they mix.
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i) {
    const Layer& layer = *layers_[static_cast<std::size_t>(i)];
    const int d = i - activeIndex_;
    const int n = std::abs(d);
    if (d == 0) {
      // The literal true shows the active layer even when it is hidden; its own opacity still
      // applies.
      inputs.emplace_back(layer.tiles(), static_cast<float>(layer.opacity), BlendMode::normal,
                          false, true);
    } else if ((d > 0 && d <= onion_.after) || (d < 0 && n <= onion_.before)) {
      std::optional<Tint> tint;
      if (onion_.tint) tint = onionTint(d > 0 ? onion_.afterColor : onion_.beforeColor);
      // The nearest neighbour gets the full onion opacity and each further one 0.6 of the last:
      // from 0.5 the steps are 0.5, 0.3 and 0.18. The neighbour's own opacity and visibility are
      // ignored.
      const double opacity = onion_.opacity * std::pow(kOnionFalloff, n - 1);
      inputs.emplace_back(layer.tiles(), static_cast<float>(opacity), BlendMode::normal, false,
                          true, tint);
    } else if (i == 0 && layer.name == "Background") {
      // Reached only when the bottom layer is out of onion range; unlike a neighbour it keeps its
      // own opacity and visibility. Other layers out of range get no input, so here input
      // positions need not match layer indices.
      inputs.emplace_back(layer.tiles(), static_cast<float>(layer.opacity), BlendMode::normal,
                          false, layer.isVisible);
    }
  }
  return inputs;
}

std::map<int, Image> OmbrelDocument::displayImages(std::span<const int> indices) const {
  return Compositor::compositeImages(indices, compositeInputs(true), grid_);
}

RGBABuffer OmbrelDocument::flattened() const {
  return Compositor::flatten(compositeInputs(false), grid_);
}

std::optional<Image> OmbrelDocument::flattenedImage() const { return flattened().makeCGImage(); }

RGBA8 OmbrelDocument::compositePixel(std::int64_t x, std::int64_t y) const {
  // Tested on the 64-bit values, since narrowing to int first could wrap a far-off coordinate onto
  // the canvas.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return {0, 0, 0, 0};
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kTileBytes);
  Compositor::compositeTile(grid_.index(px, py), compositeInputs(false), block.get());
  // The whole tile is composited to read one pixel, found by its place within the tile, row by row
  // at four bytes each. Were kTileSize 256, pixel (300, 10) would be column 44 of row 10, at byte
  // (10 * 256 + 44) * 4 = 10416.
  const std::uint8_t* p = block.get() + (static_cast<std::size_t>(py % kTileSize) * kTileSize +
                                         static_cast<std::size_t>(px % kTileSize)) *
                                            4;
  return {p[0], p[1], p[2], p[3]};
}

DocumentSnapshot OmbrelDocument::snapshot() {
  State state = captureState();
  // State has no onion skin, so it is taken from the document; the captured selection is not
  // passed on.
  return {state.grid, state.dpi, std::move(state.layers), state.active, onion_};
}

}  // namespace lumatel
