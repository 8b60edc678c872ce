// One layer's input to the tile compositor: its tiles, opacity, blend mode, clipping,
// visibility and an optional tint.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/BlendMode.h"
#include "engine/core/Tile.h"

namespace lumatel {

// Pulls each pixel's straight colour toward (red, green, blue) by the fraction strength
// (nominally 0...1); alpha stays.
struct Tint {
  float red = 0;
  float green = 0;
  float blue = 0;
  float strength = 0;

  friend bool operator==(const Tint&, const Tint&) = default;
};

struct CompositeInput {
  CompositeInput() = default;
  CompositeInput(std::vector<TilePtr> tiles, float opacity, BlendMode mode, bool clipping,
                 bool visible, std::optional<Tint> tint = std::nullopt)
      : tiles(std::move(tiles)),
        opacity(opacity),
        mode(mode),
        clipping(clipping),
        visible(visible),
        tint(tint) {}

  // One entry per tile index of the canvas grid; an absent entry is a transparent tile.
  // Shared with the layer and only read by the compositor.
  std::vector<TilePtr> tiles;
  // An input whose opacity is not greater than 0 is not drawn.
  float opacity = 1;
  BlendMode mode = BlendMode::normal;
  // Belongs to the clipping group of the nearest input below whose clipping is false; the
  // bottom input is never a member.
  bool clipping = false;
  bool visible = true;
  std::optional<Tint> tint;

  friend bool operator==(const CompositeInput&, const CompositeInput&) = default;
};

}  // namespace lumatel
