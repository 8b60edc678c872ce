// A tiled raster: one optional tile per cell of a TileGrid, absent meaning 256 x 256
// transparent pixels. Copying a set copies tile references, never pixels; shared tiles are
// protected by their frozen flag alone (writable() copies a frozen tile before any write).
#pragma once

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
  void freeze();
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
  std::vector<TilePtr> tiles_;
  TileGrid grid_;
};

}  // namespace lumatel
