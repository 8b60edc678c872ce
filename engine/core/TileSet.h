// A tiled raster: one optional tile per cell of a TileGrid, absent meaning 256 x 256
// transparent pixels. Copying a set copies tile references, never pixels; shared tiles are
// protected by their frozen flag alone (writable() copies a frozen tile before any write).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"

namespace lumatel {

class TileSet {
 public:
  // A set over an empty grid.
  TileSet() = default;
  // grid.count() absent tiles.
  explicit TileSet(const TileGrid& grid);
  // The given tiles as they are, none copied; throws std::invalid_argument unless there are
  // exactly grid.count() entries.
  TileSet(const TileGrid& grid, std::vector<TilePtr> tiles);

  const TileGrid& grid() const { return grid_; }
  const std::vector<TilePtr>& tiles() const { return tiles_; }
  const TilePtr& tile(int index) const { return tiles_.at(static_cast<std::size_t>(index)); }
  void setTile(int index, TilePtr tile) {
    tiles_.at(static_cast<std::size_t>(index)) = std::move(tile);
  }

  // The tile at the index, ready for writing: an absent one is created, a frozen one is
  // replaced by an unfrozen copy, an unfrozen one is returned as it is.
  Tile& writable(int index);
  // Freezes every present tile.
  void freeze() const;

  // The bytes of one canvas pixel; (0, 0, 0, 0) off the canvas or in an absent tile.
  RGBA8 pixel(std::int64_t x, std::int64_t y) const;
  // The alpha byte of one canvas pixel; 0 off the canvas or in an absent tile.
  std::uint8_t alpha(std::int64_t x, std::int64_t y) const;
  // Writes one pixel through writable(); a pixel off the canvas is ignored and creates no tile.
  void setPixel(std::int64_t x, std::int64_t y, const RGBA8& bytes);
  // True when no present tile has a non-zero alpha byte anywhere in its 256 x 256 pixels.
  bool isEmpty() const;

  // Writes the buffer into the canvas with its top-left pixel at (rect.x, rect.y), clipped to
  // the rectangle and the canvas; every tile under the clipped rectangle is made writable.
  void write(const RGBABuffer& buffer, const IRect& rect);
  // The same, mixed per pixel by coverage(x, y) in canvas coordinates: 255 copies, 0 keeps the
  // pixel, anything else mixes each byte as (src x c + dst x (255 - c) + 127) / 255.
  template <class Coverage>
  void write(const RGBABuffer& buffer, const IRect& rect, Coverage&& coverage);
  // Every tile of the grid made writable and all of its pixels set to the bytes.
  void fillAll(const RGBA8& bytes);

  // The canvas as one buffer of the grid's size.
  RGBABuffer toBuffer() const;
  // Replaces every tile with fresh ones cut from a buffer of exactly the grid's size; tiles
  // whose part on the canvas is fully transparent become absent. Throws PixelSizeError for a
  // buffer of another size.
  void load(const RGBABuffer& buffer);
  // The buffer cut into tiles on a grid of its own size.
  static TileSet from(const RGBABuffer& buffer);

  // A copy of a canvas rectangle, at least 1 x 1; transparent off the canvas and in absent
  // tiles.
  RGBABuffer region(const IRect& rect) const;
  // The bounding rectangle of the pixels on the canvas whose alpha is not 0.
  std::optional<IRect> contentBounds() const;
  // A hash of the visible content: absent and fully transparent tiles hash alike, the grid's
  // size is not hashed, and moving content to another tile changes it.
  std::uint64_t fingerprint() const;

 private:
  template <class PixelWriter>
  void writeRows(const RGBABuffer& buffer, const IRect& rect, PixelWriter&& writeRow);

  std::vector<TilePtr> tiles_;
  TileGrid grid_;
};

template <class PixelWriter>
void TileSet::writeRows(const RGBABuffer& buffer, const IRect& rect, PixelWriter&& writeRow) {
  // Never read past the buffer, whatever rectangle a caller passes.
  const IRect source{rect.x, rect.y, std::min<std::int64_t>(rect.w, buffer.width()),
                     std::min<std::int64_t>(rect.h, buffer.height())};
  const IRect clipped = IRect{0, 0, grid_.width(), grid_.height()}.intersection(source);
  if (clipped.isEmpty()) return;
  for (int index : grid_.tiles(clipped)) {
    Tile& tile = writable(index);
    const IRect tileRect = grid_.rect(index);
    const IRect part = tileRect.intersection(clipped);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      const std::uint8_t* src = buffer.row(static_cast<int>(y - rect.y)) + (part.x - rect.x) * 4;
      std::uint8_t* dst = tile.row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4;
      writeRow(src, dst, part.x, y, static_cast<int>(part.w));
    }
  }
}

template <class Coverage>
void TileSet::write(const RGBABuffer& buffer, const IRect& rect, Coverage&& coverage) {
  writeRows(
      buffer, rect,
      [&](const std::uint8_t* src, std::uint8_t* dst, std::int64_t x0, std::int64_t y, int w) {
        for (int i = 0; i < w; ++i) {
          const unsigned c = coverage(static_cast<int>(x0 + i), static_cast<int>(y));
          if (c == 0) continue;
          if (c >= 255) {
            for (int k = 0; k < 4; ++k) dst[i * 4 + k] = src[i * 4 + k];
            continue;
          }
          for (int k = 0; k < 4; ++k) {
            dst[i * 4 + k] = static_cast<std::uint8_t>(
                (src[i * 4 + k] * c + dst[i * 4 + k] * (255 - c) + 127) / 255);
          }
        }
      });
}

}  // namespace lumatel
