#include "engine/tools/RetouchBlurredTiles.h"

#include <cstring>

#include "engine/core/LumatelCI.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {

RetouchBlurredTiles::RetouchBlurredTiles(TileSet raster, double sigma)
    : raster_(std::move(raster)),
      sigma_(sigma),
      reach_(gaussianBlurReach(sigma)),
      tiles_(static_cast<std::size_t>(raster_.grid().count())) {}

void RetouchBlurredTiles::prepare(const IRect& rect) {
  const TileGrid& grid = raster_.grid();
  IRect missing = IRect::zero;
  grid.forEachTile(rect, [&](int index) {
    if (!tiles_[static_cast<std::size_t>(index)]) missing = missing.unionWith(grid.rect(index));
  });
  if (missing.isEmpty()) return;
  // The blur of the region reaches into the missing tiles exactly as the whole canvas's would;
  // where the region stops at the canvas edge, clamping repeats the same edge pixels.
  const IRect canvas{0, 0, grid.width(), grid.height()};
  const IRect region = missing.insetBy(-reach_).intersection(canvas);
  const RGBABuffer around = raster_.region(region);
  const int w = around.width(), h = around.height();
  const FxImage image = LumatelCI::image(around);
  const RGBABuffer blurred = LumatelCI::render(
      gaussianBlur(image.clampedToExtent(), sigma_).cropped(image.extent()), w, h);
  grid.forEachTile(missing, [&](int index) {
    std::unique_ptr<Tile>& slot = tiles_[static_cast<std::size_t>(index)];
    if (slot) return;
    slot = std::make_unique<Tile>();
    const IRect part = grid.rect(index);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      std::memcpy(slot->row(static_cast<int>(y - part.y)),
                  blurred.row(static_cast<int>(y - region.y)) + (part.x - region.x) * 4,
                  static_cast<std::size_t>(part.w) * 4);
    }
  });
}

}  // namespace lumatel
