#include "engine/paint/TileMove.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/IRect.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Translations beyond this put every pixel off any canvas; below it they are exact in a double.
constexpr double kLargestOffset = 4.0e15;

struct Span {
  std::int64_t first, end;
};

// The x in [span.first, span.end) for which 0 <= k x + offset < limit, k being -1, 0 or 1.
Span within(Span span, int k, std::int64_t offset, std::int64_t limit) {
  if (k == 0) {
    if (offset < 0 || offset >= limit) return {span.first, span.first};
  } else if (k > 0) {
    span.first = std::max(span.first, -offset);
    span.end = std::min(span.end, limit - offset);
  } else {
    span.first = std::max(span.first, offset - limit + 1);
    span.end = std::min(span.end, offset + 1);
  }
  span.end = std::max(span.end, span.first);
  return span;
}

struct Move {
  std::span<const TilePtr> tiles;
  const TileGrid& from;
  const PixelMapping& m;
};

// Steps along the row until the old pixel leaves its tile, when it moves by k per step.
std::int64_t stepsInTile(int k, std::int64_t position) {
  return k > 0 ? kTileSize - (position & (kTileSize - 1)) : (position & (kTileSize - 1)) + 1;
}

// One row of a new tile: canvas row y over the columns of `rect` (the tile's part of the new
// canvas), zero elsewhere.
void moveRow(const Move& move, std::int64_t y, const IRect& rect, std::uint8_t* out) {
  const PixelMapping& m = move.m;
  const std::int64_t uRow = m.uy * y + m.u0, vRow = m.vy * y + m.v0;
  Span span{rect.x, rect.maxX()};
  span = within(span, m.ux, uRow, move.from.width());
  span = within(span, m.vx, vRow, move.from.height());
  std::memset(out, 0, static_cast<std::size_t>(span.first - rect.x) * 4);
  std::memset(out + (span.end - rect.x) * 4, 0,
              kTileRowBytes - static_cast<std::size_t>(span.end - rect.x) * 4);
  const std::ptrdiff_t step =
      static_cast<std::ptrdiff_t>(m.ux) * 4 + static_cast<std::ptrdiff_t>(m.vx) * kTileRowBytes;
  for (std::int64_t x = span.first; x < span.end;) {
    const std::int64_t u = m.ux * x + uRow, v = m.vx * x + vRow;
    const std::int64_t n =
        std::min(span.end - x, m.ux != 0 ? stepsInTile(m.ux, u) : stepsInTile(m.vx, v));
    std::uint8_t* dst = out + (x - rect.x) * 4;
    const TilePtr& tile = move.tiles[static_cast<std::size_t>(
        move.from.index(static_cast<int>(u), static_cast<int>(v)))];
    if (!tile) {
      std::memset(dst, 0, static_cast<std::size_t>(n) * 4);
    } else {
      const std::uint8_t* src =
          tile->row(static_cast<int>(v & (kTileSize - 1))) + (u & (kTileSize - 1)) * 4;
      if (step == 4) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
      } else {
        for (std::int64_t i = 0; i < n; ++i, dst += 4, src += step) std::memcpy(dst, src, 4);
      }
    }
    x += n;
  }
}

// The old pixels a rectangle of the new canvas takes, clipped to the old canvas.
IRect sourceOf(const IRect& rect, const PixelMapping& m, const TileGrid& from) {
  std::int64_t minU = INT64_MAX, maxU = INT64_MIN, minV = INT64_MAX, maxV = INT64_MIN;
  for (const std::int64_t x : {rect.x, rect.maxX() - 1}) {
    for (const std::int64_t y : {rect.y, rect.maxY() - 1}) {
      const std::int64_t u = m.ux * x + m.uy * y + m.u0, v = m.vx * x + m.vy * y + m.v0;
      minU = std::min(minU, u);
      maxU = std::max(maxU, u);
      minV = std::min(minV, v);
      maxV = std::max(maxV, v);
    }
  }
  return IRect{0, 0, from.width(), from.height()}.intersection(
      {minU, minV, maxU - minU + 1, maxV - minV + 1});
}

TilePtr movedTile(const Move& move, const TileGrid& to, int index) {
  const IRect rect = to.rect(index);
  const IRect source = sourceOf(rect, move.m, move.from);
  if (source.isEmpty()) return nullptr;
  const std::vector<int> sources = move.from.tiles(source);
  if (std::none_of(sources.begin(), sources.end(),
                   [&](int i) { return move.tiles[static_cast<std::size_t>(i)] != nullptr; })) {
    return nullptr;
  }
  auto tile = std::make_shared<Tile>(Tile::Uninitialized{});
  for (int ty = 0; ty < kTileSize; ++ty) {
    if (ty < rect.h) {
      moveRow(move, rect.y + ty, rect, tile->row(ty));
    } else {
      std::memset(tile->row(ty), 0, kTileRowBytes);
    }
  }
  if (tile->isEmpty()) return nullptr;
  return tile;
}

}  // namespace

std::optional<PixelMapping> pixelMapping(const AffineTransform& p) {
  const auto unit = [](double v) { return v == 1 || v == -1; };
  const bool axisAligned = unit(p.a) && unit(p.d) && p.b == 0 && p.c == 0;
  const bool quarterTurn = unit(p.b) && unit(p.c) && p.a == 0 && p.d == 0;
  if (!axisAligned && !quarterTurn) return std::nullopt;
  const auto whole = [](double v) { return std::fabs(v) < kLargestOffset && std::trunc(v) == v; };
  if (!whole(p.tx) || !whole(p.ty)) return std::nullopt;
  const int a = static_cast<int>(p.a), b = static_cast<int>(p.b);
  const int c = static_cast<int>(p.c), d = static_cast<int>(p.d);
  const auto tx = static_cast<std::int64_t>(p.tx), ty = static_cast<std::int64_t>(p.ty);
  // The inverse of an orthogonal matrix of units is its transpose. The new pixel's centre goes
  // back to an old pixel centre shifted by half a pixel in each direction, plus or minus, whose
  // floor is the old pixel or the one before it.
  return PixelMapping{a, b, -(a * tx + b * ty) + (a + b < 0 ? -1 : 0),
                      c, d, -(c * tx + d * ty) + (c + d < 0 ? -1 : 0)};
}

std::vector<std::vector<TilePtr>> movedTiles(std::span<const std::vector<TilePtr>> rasters,
                                             const TileGrid& from, const TileGrid& to,
                                             const PixelMapping& mapping) {
  std::vector<std::vector<TilePtr>> out(rasters.size(),
                                        std::vector<TilePtr>(static_cast<std::size_t>(to.count())));
  const std::size_t count = static_cast<std::size_t>(to.count());
  // Each iteration writes one slot of one output raster.
  concurrentPerform(rasters.size() * count, [&](std::size_t k) {
    const std::size_t raster = k / count;
    const int index = static_cast<int>(k % count);
    const Move move{rasters[raster], from, mapping};
    out[raster][static_cast<std::size_t>(index)] = movedTile(move, to, index);
  });
  return out;
}

}  // namespace lumatel
