// The blurred copy of a raster that the blur and sharpen brushes mix toward, made a block of
// tiles at a time as the dabs reach them: each block is blurred from the raster around it out to
// the blur's reach, with the raster's edges repeated outward, so its bytes are those of the whole
// raster blurred at once, at a cost that follows the stroke instead of the canvas. (Blocks of a
// row of 8 tiles, because the blur kernels run several times faster per pixel over a wide
// region than over a narrow one.)
#pragma once

#include <memory>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/Tile.h"
#include "engine/core/TileSet.h"

namespace lumatel {

class RetouchBlurredTiles {
 public:
  // Nothing is blurred yet. The raster's tiles must be frozen (they are read later).
  RetouchBlurredTiles(TileSet raster, double sigma);

  double sigma() const { return sigma_; }

  // Blurs, in one pass, every block of tiles under the canvas rectangle not blurred yet.
  void prepare(const IRect& rect);
  // A tile blurred by prepare(); its part outside the canvas is transparent.
  const Tile& tile(int index) const { return *tiles_[static_cast<std::size_t>(index)]; }

 private:
  TileSet raster_;
  double sigma_;
  int reach_;
  int blocksAcross_;
  std::vector<std::unique_ptr<Tile>> tiles_;
  std::vector<bool> blocksDone_;  // per tile row, per block of 8 tiles across
};

}  // namespace lumatel
