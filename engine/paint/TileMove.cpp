#include "engine/paint/TileMove.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// n pixels from src on, read backward, written forward: eight at a time, reversed in registers.
void copyReversed(std::uint8_t* dst, const std::uint8_t* src, std::int64_t n) {
  std::int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - (i + 3) * 4));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - (i + 7) * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                     _mm_shuffle_epi32(high, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (i + 4) * 4),
                     _mm_shuffle_epi32(low, _MM_SHUFFLE(0, 1, 2, 3)));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint32_t in[8], out[8];
    std::memcpy(in, src - (i + 7) * 4, sizeof in);
    for (int k = 0; k < 8; ++k) out[k] = in[7 - k];
    std::memcpy(dst + i * 4, out, sizeof out);
  }
  for (; i < n; ++i) std::memcpy(dst + i * 4, src - i * 4, 4);
}

// n pixels from src on, `step` bytes apart, written one after another.
void copyRun(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t step, std::int64_t n) {
  if (step == 4) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
  } else if (step == -4) {
    copyReversed(dst, src, n);
  } else {
    for (std::int64_t i = 0; i < n; ++i, dst += 4, src += step) std::memcpy(dst, src, 4);
  }
}

// The x of a row whose old pixels lie on the old canvas; before and after them the row is
// cleared.
Span clearOutside(const Move& move, std::int64_t uRow, std::int64_t vRow, const IRect& rect,
                  std::uint8_t* out) {
  const PixelMapping& m = move.m;
  Span span{rect.x, rect.maxX()};
  span = within(span, m.ux, uRow, move.from.width());
  span = within(span, m.vx, vRow, move.from.height());
  std::memset(out, 0, static_cast<std::size_t>(span.first - rect.x) * 4);
  std::memset(out + (span.end - rect.x) * 4, 0,
              kTileRowBytes - static_cast<std::size_t>(span.end - rect.x) * 4);
  return span;
}

const TilePtr& oldTile(const Move& move, std::int64_t u, std::int64_t v) {
  return move
      .tiles[static_cast<std::size_t>(move.from.index(static_cast<int>(u), static_cast<int>(v)))];
}

// One row of a new tile: canvas row y over the columns of `rect` (the tile's part of the new
// canvas), zero elsewhere.
void moveRow(const Move& move, std::int64_t y, const IRect& rect, std::uint8_t* out) {
  const PixelMapping& m = move.m;
  const std::int64_t uRow = m.uy * y + m.u0, vRow = m.vy * y + m.v0;
  const Span span = clearOutside(move, uRow, vRow, rect, out);
  const std::ptrdiff_t step =
      static_cast<std::ptrdiff_t>(m.ux) * 4 + static_cast<std::ptrdiff_t>(m.vx) * kTileRowBytes;
  for (std::int64_t x = span.first; x < span.end;) {
    const std::int64_t u = m.ux * x + uRow, v = m.vx * x + vRow;
    const std::int64_t n =
        std::min(span.end - x, m.ux != 0 ? stepsInTile(m.ux, u) : stepsInTile(m.vx, v));
    std::uint8_t* dst = out + (x - rect.x) * 4;
    if (const TilePtr& tile = oldTile(move, u, v)) {
      copyRun(dst, tile->row(static_cast<int>(v & (kTileSize - 1))) + (u & (kTileSize - 1)) * 4,
              step, n);
    } else {
      std::memset(dst, 0, static_cast<std::size_t>(n) * 4);
    }
    x += n;
  }
}

// Rows a quarter turn moves together: their old pixels are neighbouring columns, read a block
// of a row at a time.
constexpr int kTurnRows = 8;

template <bool Ascending>
void copyColumns(std::uint8_t* const* rows, const std::uint8_t* src, std::ptrdiff_t step,
                 std::int64_t n) {
  std::int64_t i = 0;
#if defined(__SSE2__)
  // Blocks of 4 x 4 pixels transposed in registers: four old rows in, four new rows out.
  for (; i + 4 <= n; i += 4, src += 4 * step) {
    for (int group = 0; group < kTurnRows; group += 4) {
      const std::uint8_t* s = src + group * 4;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * step));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * step));
      const __m128i ab0 = _mm_unpacklo_epi32(a, b), cd0 = _mm_unpacklo_epi32(c, d);
      const __m128i ab1 = _mm_unpackhi_epi32(a, b), cd1 = _mm_unpackhi_epi32(c, d);
      const __m128i columns[4] = {_mm_unpacklo_epi64(ab0, cd0), _mm_unpackhi_epi64(ab0, cd0),
                                  _mm_unpacklo_epi64(ab1, cd1), _mm_unpackhi_epi64(ab1, cd1)};
      for (int k = 0; k < 4; ++k) {
        const int r = Ascending ? group + k : kTurnRows - 1 - group - k;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[r] + i * 4), columns[k]);
      }
    }
  }
#endif
  for (; i < n; ++i, src += step) {
    std::uint8_t block[kTurnRows * 4];
    std::memcpy(block, src, sizeof block);
    for (int r = 0; r < kTurnRows; ++r) {
      std::memcpy(rows[r] + i * 4, block + (Ascending ? r : kTurnRows - 1 - r) * 4, 4);
    }
  }
}

// kTurnRows rows of a new tile from row ty on, under a quarter turn (old column by new row,
// old row by new column). False, writing nothing, unless their old columns all lie on the
// old canvas within one tile column.
bool moveTurnedRows(const Move& move, int ty, const IRect& rect, Tile& tile) {
  const PixelMapping& m = move.m;
  const std::int64_t first = m.uy * (rect.y + ty) + m.u0;
  const std::int64_t last = first + m.uy * (kTurnRows - 1);
  const std::int64_t low = std::min(first, last), high = std::max(first, last);
  if (low < 0 || high >= move.from.width() || (low >> kTileShift) != (high >> kTileShift)) {
    return false;
  }
  std::uint8_t* rows[kTurnRows];
  Span span{};
  for (int r = 0; r < kTurnRows; ++r) {
    rows[r] = tile.row(ty + r);
    span = clearOutside(move, first + m.uy * r, m.v0, rect, rows[r]);
  }
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(m.vx) * kTileRowBytes;
  for (std::int64_t x = span.first; x < span.end;) {
    const std::int64_t v = m.vx * x + m.v0;
    const std::int64_t n = std::min(span.end - x, stepsInTile(m.vx, v));
    std::uint8_t* at[kTurnRows];
    for (int r = 0; r < kTurnRows; ++r) at[r] = rows[r] + (x - rect.x) * 4;
    if (const TilePtr& source = oldTile(move, low, v)) {
      const std::uint8_t* src =
          source->row(static_cast<int>(v & (kTileSize - 1))) + (low & (kTileSize - 1)) * 4;
      if (m.uy > 0) {
        copyColumns<true>(at, src, step, n);
      } else {
        copyColumns<false>(at, src, step, n);
      }
    } else {
      for (int r = 0; r < kTurnRows; ++r) std::memset(at[r], 0, static_cast<std::size_t>(n) * 4);
    }
    x += n;
  }
  return true;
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
  const bool turned = move.m.ux == 0;
  for (int ty = 0; ty < kTileSize;) {
    if (ty >= rect.h) {
      std::memset(tile->row(ty++), 0, kTileRowBytes);
    } else if (turned && ty + kTurnRows <= rect.h && moveTurnedRows(move, ty, rect, *tile)) {
      ty += kTurnRows;
    } else {
      moveRow(move, rect.y + ty, rect, tile->row(ty));
      ++ty;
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
