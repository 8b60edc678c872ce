// One raster layer of the painting document: its settings and one optional tile per cell of
// the canvas grid (an absent tile is transparent). Layers have identity; every holder of one
// sees its changes. Writes go through writableTile(), which never writes a frozen tile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/BlendMode.h"
#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileSet.h"
#include "engine/paint/LayerState.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"

namespace lumatel {

class Layer : public LayerSettings {
 public:
  // Opacity 1, normal, visible, unlocked, not clipping, every tile absent.
  Layer(std::string name, const TileGrid& grid, Uuid id = Uuid::random());
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  // A layer with the identity, settings and tiles (shared) of a captured state. Throws
  // std::invalid_argument unless the state has one tile entry per cell of the grid.
  static std::shared_ptr<Layer> restored(const LayerState& state, const TileGrid& grid);

  const Uuid& id() const { return id_; }
  const TileGrid& grid() const { return tiles_.grid(); }

  // The name, opacity, blend mode and flags are public fields, free to change.
  LayerSettings& settings() { return *this; }
  const LayerSettings& settings() const { return *this; }

  const std::vector<TilePtr>& tiles() const { return tiles_.tiles(); }
  const TileSet& tileSet() const { return tiles_; }
  // Throws std::invalid_argument unless there is one entry per grid cell.
  void setTiles(std::vector<TilePtr> tiles);
  // The tile at the index ready to be written: an absent one is created zeroed, a frozen one
  // is replaced by an unfrozen copy (whoever shares it keeps the original). Throws
  // std::out_of_range for an index outside the grid.
  Tile& writableTile(int index) { return tiles_.writable(index); }
  // Stores a tile or none; throws std::out_of_range for an index outside the grid.
  void setTile(int index, TilePtr tile) { tiles_.setTile(index, std::move(tile)); }

  // Every tile made writable and all of its pixels, beyond the canvas edge too, set to the
  // bytes.
  void fillAll(const RGBA8& bytes) { tiles_.fillAll(bytes); }

  // The premultiplied bytes of a pixel; (0, 0, 0, 0) off the canvas and in absent tiles.
  RGBA8 pixel(std::int64_t x, std::int64_t y) const { return tiles_.pixel(x, y); }
  RGBABuffer toBuffer() const { return tiles_.toBuffer(); }
  // Replaces every tile by fresh ones cut from a canvas-sized buffer; tiles without a visible
  // pixel become absent. Throws PixelSizeError for a buffer of another size.
  void load(const RGBABuffer& buffer) { tiles_.load(buffer); }
  // The smallest rectangle of pixels on the canvas whose alpha is not 0.
  std::optional<IRect> contentBounds() const { return tiles_.contentBounds(); }
  // True when no tile has an alpha byte other than 0, beyond the canvas edge included.
  bool isEmpty() const { return tiles_.isEmpty(); }

  // A digest of the visible pixels, the settings and the name.
  std::uint64_t fingerprint() const;
  // A nearest-neighbour reduction to at most maxSide pixels on the longer side (at least one
  // pixel on each). Nothing for a maximum side below 1 or when the image cannot be made.
  std::optional<Image> thumbnail(int maxSide) const;

  // The layer as a value sharing its tiles.
  LayerState state() const;

 private:
  Uuid id_;
  TileSet tiles_;
};

using LayerPtr = std::shared_ptr<Layer>;

}  // namespace lumatel
