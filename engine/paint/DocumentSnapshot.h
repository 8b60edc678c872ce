// A painting document as a value: its grid, resolution, layers (sharing frozen tiles), active
// index and onion-skin settings, as the document file's writer receives it. Later edits copy
// the frozen tiles, so a snapshot keeps showing the moment it was taken.
#pragma once

#include <vector>

#include "engine/core/TileGrid.h"
#include "engine/paint/LayerState.h"
#include "engine/paint/OnionSkin.h"

namespace lumatel {

struct DocumentSnapshot {
  TileGrid grid;
  double dpi = 72;
  std::vector<LayerState> layers;
  int active = 0;
  OnionSkin onion;

  friend bool operator==(const DocumentSnapshot&, const DocumentSnapshot&) = default;
};

}  // namespace lumatel
