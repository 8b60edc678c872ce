#include "engine/document/RasterWriteBack.h"

#include <memory>
#include <vector>

#include "engine/core/StreamingCopy.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// One tile's share of a write-back: the tile's canvas rectangle and the part of it written.
struct TilePart {
  int index;
  IRect tileRect;
  IRect part;

  bool whole() const { return part.w == kTileSize && part.h == kTileSize; }
  // Where canvas row y of the part starts in the tile, and in the canvas-sized picture.
  std::uint8_t* tileRow(Tile& tile, std::int64_t y) const {
    return tile.row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4;
  }
  const std::uint8_t* pictureRow(const RGBABuffer& picture, std::int64_t y) const {
    return picture.row(static_cast<int>(y)) + part.x * 4;
  }
};

// Runs `write` once for every tile the rectangle (cut to the raster's canvas and the picture)
// touches, in parallel; each call writes only its own tile's slot and pixels.
template <class Write>
void forEachTilePart(const TileSet& raster, const RGBABuffer& picture, const IRect& rect,
                     const Write& write) {
  const TileGrid& grid = raster.grid();
  const IRect area = IRect{0, 0, grid.width(), grid.height()}
                         .intersection(IRect{0, 0, picture.width(), picture.height()})
                         .intersection(rect);
  if (area.isEmpty()) return;
  const std::vector<int> tiles = grid.tiles(area);
  concurrentPerform(tiles.size(), [&](std::size_t k) {
    const int index = tiles[k];
    const IRect tileRect = grid.rect(index);
    write(TilePart{index, tileRect, tileRect.intersection(area)});
  });
}

// The tile to write the part into: a fresh one, its bytes unset, when every byte of it is about
// to be set and the old one is absent or shared; else the raster's own, copied when frozen.
Tile& tileToWrite(TileSet& raster, const TilePart& at, bool everyByte) {
  const TilePtr& old = raster.tile(at.index);
  if (everyByte && at.whole() && (!old || old->frozen())) {
    auto fresh = std::make_shared<Tile>(Tile::Uninitialized{});
    Tile& tile = *fresh;
    raster.setTile(at.index, std::move(fresh));
    return tile;
  }
  return raster.writable(at.index);
}

void copyPart(Tile& tile, const RGBABuffer& picture, const TilePart& at) {
  const std::size_t rowBytes = static_cast<std::size_t>(at.part.w) * 4;
  for (std::int64_t y = at.part.y; y < at.part.maxY(); ++y) {
    streamingCopy(at.tileRow(tile, y), at.pictureRow(picture, y), rowBytes);
  }
  streamingFence();
}

}  // namespace

void copyIntoRaster(TileSet& raster, const RGBABuffer& picture, const IRect& rect) {
  forEachTilePart(raster, picture, rect, [&](const TilePart& at) {
    copyPart(tileToWrite(raster, at, true), picture, at);
  });
}

void mixIntoRaster(TileSet& raster, const RGBABuffer& picture, const CanvasSelection& selection) {
  forEachTilePart(raster, picture, selection.bounds(), [&](const TilePart& at) {
    const auto width = static_cast<std::size_t>(at.part.w);
    // A tile the selection misses is left alone (absent or shared); one it covers fully is
    // copied as copyIntoRaster does.
    bool touched = false, full = true;
    for (std::int64_t y = at.part.y; y < at.part.maxY() && (full || !touched); ++y) {
      const std::uint8_t* coverage = selection.row(y) + at.part.x;
      for (std::size_t i = 0; i < width; ++i) {
        touched |= coverage[i] != 0;
        full &= coverage[i] == 255;
      }
    }
    if (!touched) return;
    Tile& tile = tileToWrite(raster, at, full);
    if (full) {
      copyPart(tile, picture, at);
      return;
    }
    for (std::int64_t y = at.part.y; y < at.part.maxY(); ++y) {
      std::uint8_t* dst = at.tileRow(tile, y);
      const std::uint8_t* src = at.pictureRow(picture, y);
      const std::uint8_t* coverage = selection.row(y) + at.part.x;
      for (std::size_t i = 0; i < width; ++i) {
        const unsigned c = coverage[i];
        if (c == 0) continue;
        for (std::size_t b = i * 4; b < i * 4 + 4; ++b) {
          dst[b] = c == 255
                       ? src[b]
                       : static_cast<std::uint8_t>((src[b] * c + dst[b] * (255 - c) + 127) / 255);
        }
      }
    }
  });
}

}  // namespace lumatel
