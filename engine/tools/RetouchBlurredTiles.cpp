#include "engine/tools/RetouchBlurredTiles.h"

#include <cstring>

#include "engine/core/LumatelCI.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {

RetouchBlurredTiles::RetouchBlurredTiles(TileSet raster, double sigma)
    : raster_(std::move(raster)),
      sigma_(sigma),
      reach_(gaussianBlurReach(sigma)),
      tiles_(static_cast<std::size_t>(raster_.grid().count())),
      rowsDone_(static_cast<std::size_t>(raster_.grid().rows()), false) {}

void RetouchBlurredTiles::prepare(const IRect& rect) {
  const TileGrid& grid = raster_.grid();
  const TileGrid::Span span = grid.span(rect);
  int first = span.row0, last = span.row0 + span.rows - 1;
  while (first <= last && rowsDone_[static_cast<std::size_t>(first)]) ++first;
  while (last >= first && rowsDone_[static_cast<std::size_t>(last)]) --last;
  if (first > last) return;
  // The blur of the region reaches into the rows exactly as the whole canvas's would; where the
  // region stops at the canvas edge, clamping repeats the same edge pixels.
  const IRect canvas{0, 0, grid.width(), grid.height()};
  const IRect rows = canvas.intersection(IRect{0, std::int64_t{first} * kTileSize, grid.width(),
                                               std::int64_t{last - first + 1} * kTileSize});
  const IRect region = rows.insetBy(-reach_).intersection(canvas);
  const RGBABuffer around = raster_.region(region);
  const int w = around.width(), h = around.height();
  const FxImage image = LumatelCI::image(around);
  const RGBABuffer blurred = LumatelCI::render(
      gaussianBlur(image.clampedToExtent(), sigma_).cropped(image.extent()), w, h);
  for (int row = first; row <= last; ++row) {
    // A row done by an earlier region between two missing ones is made again, alike.
    rowsDone_[static_cast<std::size_t>(row)] = true;
    for (int col = 0; col < grid.cols(); ++col) {
      const int index = row * grid.cols() + col;
      std::unique_ptr<Tile>& slot = tiles_[static_cast<std::size_t>(index)];
      if (!slot) slot = std::make_unique<Tile>();
      const IRect part = grid.rect(index);
      for (std::int64_t y = part.y; y < part.maxY(); ++y) {
        std::memcpy(slot->row(static_cast<int>(y - part.y)),
                    blurred.row(static_cast<int>(y - region.y)) + (part.x - region.x) * 4,
                    static_cast<std::size_t>(part.w) * 4);
      }
    }
  }
}

}  // namespace lumatel
