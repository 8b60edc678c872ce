/*
 * Captures, restores, digests and shrinks a raster layer. state() and restored() are counterparts:
 * one bundles settings, identifier and shared tiles into a value, the other builds a layer from
 * such a value on a given grid. fingerprint() and thumbnail() just read the tile set, the latter
 * in parallel bands of output rows.
 */
#include "engine/paint/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/OmbrelEngine.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

constexpr int kThumbnailRowsPerBand = 64;

// round(v) with halves away from zero as an unsigned word; negative and NaN values give 0.
std::uint64_t roundedWord(double v) {
  const double r = std::round(v);
  if (!(r > 0)) return 0;
  // The literal rounds to 2^64 as a double; converting that or more to a 64-bit word is undefined,
  // so the result saturates instead.
  if (r >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(r);
}

}  // namespace

Layer::Layer(std::string name, const TileGrid& grid, Uuid id)
    : LayerSettings{std::move(name)}, id_(id), tiles_(grid) {}

std::shared_ptr<Layer> Layer::restored(const LayerState& state, const TileGrid& grid) {
  auto layer = std::make_shared<Layer>(state.name, grid, state.id);
  layer->settings() = state;
  layer->setTiles(state.tiles);
  return layer;
}

void Layer::setTiles(std::vector<TilePtr> tiles) { tiles_ = TileSet(grid(), std::move(tiles)); }

std::uint64_t Layer::fingerprint() const {
  using OmbrelEngine::fnvMix;
  std::uint64_t h = tiles_.fingerprint();
  // Opacity counts in thousandths: 0.5 gives 500, and so does 0.5004.
  h = fnvMix(h, roundedWord(opacity * 1000));
  h = fnvMix(h, static_cast<std::uint64_t>(blendMode));
  h = fnvMix(h, isVisible ? 1 : 2);
  h = fnvMix(h, isLocked ? 3 : 4);
  h = fnvMix(h, alphaLocked ? 5 : 6);
  h = fnvMix(h, isClipping ? 7 : 8);
  // The cast keeps a byte such as 0xC3 at 195, whether or not plain char is signed.
  for (const char byte : name) h = fnvMix(h, static_cast<unsigned char>(byte));
  return h;
}

std::optional<Image> Layer::thumbnail(int maxSide) const {
  // A side of 0 would make the scale 0 and every source position infinite.
  if (maxSide < 1) return std::nullopt;
  const int width = grid().width(), height = grid().height();
  const double scale = static_cast<double>(maxSide) / std::max(width, height);
  const auto side = [scale](int length) {
    // At least one pixel: a 4000 x 10 layer with maxSide 100 has scale 0.025, and 10 * 0.025 =
    // 0.25 would truncate to 0.
    return static_cast<std::int64_t>(std::max(1.0, std::trunc(length * scale)));
  };
  RGBABuffer out(side(width), side(height));
  // The source of each thumbnail pixel is the layer pixel under its centre.
  const auto source = [scale](int i, int limit) {
    // In that 4000 x 10 case thumbnail row 0 maps to 0.5 / 0.025 = 20, past the last row, and is
    // limited to 9.
    return static_cast<int>(std::min((i + 0.5) / scale, static_cast<double>(limit - 1)));
  };
  std::vector<int> columns(static_cast<std::size_t>(out.width()));
  for (int x = 0; x < out.width(); ++x) columns[static_cast<std::size_t>(x)] = source(x, width);
  forEachBand(0, out.height(), kThumbnailRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const int sy = source(y, height);
      std::uint8_t* row = out.row(y);
      for (int x = 0; x < out.width(); ++x) {
        const int sx = columns[static_cast<std::size_t>(x)];
        const TilePtr& tile = tiles_.tile(grid().index(sx, sy));
        if (!tile) continue;
        std::memcpy(row + static_cast<std::size_t>(x) * 4,
                    tile->row(sy % kTileSize) + static_cast<std::size_t>(sx % kTileSize) * 4, 4);
      }
    }
  });
  return out.makeCGImage();
}

LayerState Layer::state() const { return {settings(), id_, tiles()}; }

}  // namespace lumatel
