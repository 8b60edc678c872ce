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
  const TileGrid& grid = raster.grid();
  const IRect area = IRect{0, 0, grid.width(), grid.height()}
                         .intersection(IRect{0, 0, picture.width(), picture.height()})
                         .intersection(selection.bounds());
  if (area.isEmpty()) return;
  const std::vector<int> tiles = grid.tiles(area);
  // Each iteration writes only its own tile's slot and pixels.
  concurrentPerform(tiles.size(), [&](std::size_t k) {
    const int index = tiles[k];
    const IRect tileRect = grid.rect(index);
    const IRect part = tileRect.intersection(area);
    const auto rowBytes = static_cast<std::size_t>(part.w);
    // A tile the selection misses is left alone (absent or shared); one it covers fully is
    // copied like copyIntoRaster does.
    bool touched = false, full = true;
    for (std::int64_t y = part.y; y < part.maxY() && (full || !touched); ++y) {
      const std::uint8_t* coverage = selection.row(y) + part.x;
      for (std::size_t i = 0; i < rowBytes; ++i) {
        touched |= coverage[i] != 0;
        full &= coverage[i] == 255;
      }
    }
    if (!touched) return;
    const bool whole = part.w == kTileSize && part.h == kTileSize;
    const TilePtr& old = raster.tile(index);
    Tile* tile;
    if (full && whole && (!old || old->frozen())) {
      auto fresh = std::make_shared<Tile>(Tile::Uninitialized{});
      tile = fresh.get();
      raster.setTile(index, std::move(fresh));
    } else {
      tile = &raster.writable(index);
    }
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      std::uint8_t* dst = tile->row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4;
      const std::uint8_t* src = picture.row(static_cast<int>(y)) + part.x * 4;
      if (full) {
        streamingCopy(dst, src, rowBytes * 4);
        continue;
      }
      const std::uint8_t* coverage = selection.row(y) + part.x;
      for (std::size_t i = 0; i < rowBytes; ++i) {
        const unsigned c = coverage[i];
        if (c == 0) continue;
        for (std::size_t b = i * 4; b < i * 4 + 4; ++b) {
          dst[b] = c == 255
                       ? src[b]
                       : static_cast<std::uint8_t>((src[b] * c + dst[b] * (255 - c) + 127) / 255);
        }
      }
    }
    if (full) streamingFence();
  });
}

}  // namespace lumatel
