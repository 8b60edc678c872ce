// The check the painting document makes of a layer it is handed: it must lie on the document's
// canvas grid, or tile indices would mean other places.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/TileGrid.h"
#include "engine/paint/Layer.h"

namespace lumatel {

// Throws std::invalid_argument for a layer on another grid.
inline void requireOnGrid(const Layer& layer, const TileGrid& grid) {
  if (layer.grid() != grid) {
    throw std::invalid_argument("layer \"" + layer.name + "\" lies on another canvas grid");
  }
}

}  // namespace lumatel
