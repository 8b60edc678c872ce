// A layer as a value: its identity, settings and tile references (shared, never copied), as
// history states and snapshots keep it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/BlendMode.h"
#include "engine/core/Tile.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

// What a layer holds besides its identity and pixels; the painting operations honour the
// locks.
struct LayerSettings {
  std::string name;
  double opacity = 1;
  BlendMode blendMode = BlendMode::normal;
  bool isVisible = true;
  bool isLocked = false;
  bool alphaLocked = false;
  bool isClipping = false;

  friend bool operator==(const LayerSettings&, const LayerSettings&) = default;
};

struct LayerState : LayerSettings {
  Uuid id;
  std::vector<TilePtr> tiles;  // one per grid cell; equal states hold the same tile objects

  friend bool operator==(const LayerState&, const LayerState&) = default;
};

}  // namespace lumatel
