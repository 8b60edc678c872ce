// Lifting the pixels of a rectangle out of a raster into a session's floating pixels and base.
#include <cstring>
#include <vector>

#include "engine/tools/TransformSession.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// The coverage bytes of one row of the lift: the selection's, or none (all 255).
struct CoverageRows {
  const Selection* selection = nullptr;

  // Coverage of canvas pixels x .. x + n - 1 of row y, or nullptr for full coverage.
  const std::uint8_t* row(std::int64_t x, std::int64_t y) const {
    if (selection == nullptr) return nullptr;
    return selection->data() + y * selection->width() + x;
  }
};

std::uint8_t scaled(unsigned m, unsigned p) {
  return static_cast<std::uint8_t>((m * p + 127) / 255);
}

// One tile's share of the lift: the floating pixels of its part of the source, and the base's
// tile, which becomes absent when every pixel of it on the canvas leaves whole. The raster's
// tile is only read; what is left of it goes into a fresh tile, so the layer sharing the raster
// never changes.
void liftTile(const TileSet& raster, int index, const IRect& source, const CoverageRows& coverage,
              RGBABuffer& floating, TileSet& base) {
  const TilePtr& tile = raster.tile(index);
  if (!tile) return;  // transparent: nothing to lift, nothing left behind
  const IRect tileRect = raster.grid().rect(index);
  const IRect part = tileRect.intersection(source);
  if (part.isEmpty()) return;
  if (coverage.selection != nullptr) {
    bool any = false;
    for (std::int64_t y = part.y; y < part.maxY() && !any; ++y) {
      const std::uint8_t* m = coverage.row(part.x, y);
      for (std::int64_t i = 0; i < part.w && !any; ++i) any = m[i] != 0;
    }
    if (!any) return;
  }
  const bool wholeTileLeaves = coverage.selection == nullptr && part == tileRect;
  std::shared_ptr<Tile> left = wholeTileLeaves ? nullptr : std::make_shared<Tile>(*tile);
  for (std::int64_t y = part.y; y < part.maxY(); ++y) {
    const int ty = static_cast<int>(y - tileRect.y);
    const std::uint8_t* p = tile->row(ty) + (part.x - tileRect.x) * 4;
    std::uint8_t* out = floating.row(static_cast<int>(y - source.y)) + (part.x - source.x) * 4;
    std::uint8_t* keep = left ? left->row(ty) + (part.x - tileRect.x) * 4 : nullptr;
    const std::uint8_t* m = coverage.row(part.x, y);
    const auto n = static_cast<std::size_t>(part.w);
    if (m == nullptr) {
      std::memcpy(out, p, n * 4);
      if (keep) std::memset(keep, 0, n * 4);
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned c = m[i];
      if (c == 0) continue;
      for (std::size_t k = i * 4; k < i * 4 + 4; ++k) {
        out[k] = scaled(c, p[k]);
        keep[k] = scaled(255 - c, p[k]);
      }
    }
  }
  base.setTile(index, std::move(left));
}

}  // namespace

std::shared_ptr<TransformSession> TransformSession::lift(const Uuid& layerID, bool editingMask,
                                                         TileSet raster, const IRect& source,
                                                         const SelectionPtr& selection) {
  if (source.isEmpty()) return nullptr;
  RGBABuffer floating(source.w, source.h);
  TileSet base = raster;
  const TileGrid& grid = raster.grid();
  CoverageRows coverage;
  // A selection of another size than the canvas cannot be read row by row; it covers nothing.
  if (selection) {
    if (selection->width() != grid.width() || selection->height() != grid.height()) {
      return nullptr;
    }
    coverage.selection = selection.get();
  }
  const std::vector<int> tiles = grid.tiles(source);
  concurrentPerform(tiles.size(), [&](std::size_t k) {
    liftTile(raster, tiles[k], source, coverage, floating, base);
  });
  auto pixels = std::make_shared<const RGBABuffer>(std::move(floating));
  std::optional<Image> image =
      Image::overRGBA8Premultiplied(pixels->data(), pixels->width(), pixels->height(),
                                    static_cast<std::size_t>(pixels->width()) * 4, pixels);
  if (!image) return nullptr;
  return std::make_shared<TransformSession>(layerID, editingMask, source, std::move(pixels),
                                            std::move(image), std::move(base), std::move(raster));
}

}  // namespace lumatel
