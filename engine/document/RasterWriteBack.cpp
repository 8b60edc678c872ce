#include "engine/document/RasterWriteBack.h"

#include <memory>
#include <vector>

#include "engine/core/StreamingCopy.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {

void copyIntoRaster(TileSet& raster, const RGBABuffer& picture, const IRect& rect) {
  const TileGrid& grid = raster.grid();
  const IRect area = IRect{0, 0, grid.width(), grid.height()}
                         .intersection(IRect{0, 0, picture.width(), picture.height()})
                         .intersection(rect);
  if (area.isEmpty()) return;
  const std::vector<int> tiles = grid.tiles(area);
  // Each iteration writes only its own tile's slot and pixels.
  concurrentPerform(tiles.size(), [&](std::size_t k) {
    const int index = tiles[k];
    const IRect tileRect = grid.rect(index);
    const IRect part = tileRect.intersection(area);
    const bool whole = part.w == kTileSize && part.h == kTileSize;
    const TilePtr& old = raster.tile(index);
    Tile* tile;
    if (whole && (!old || old->frozen())) {
      auto fresh = std::make_shared<Tile>(Tile::Uninitialized{});
      tile = fresh.get();
      raster.setTile(index, std::move(fresh));
    } else {
      tile = &raster.writable(index);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(part.w) * 4;
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      streamingCopy(tile->row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4,
                    picture.row(static_cast<int>(y)) + part.x * 4, rowBytes);
    }
    streamingFence();
  });
}

void mixIntoRaster(TileSet& raster, const RGBABuffer& picture, const CanvasSelection& selection) {
  const IRect& bounds = selection.bounds();
  raster.write(picture.cropped(bounds), bounds,
               [&](int x, int y) -> unsigned { return selection.row(y)[x]; });
}

}  // namespace lumatel
