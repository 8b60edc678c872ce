/*
 * Keeps a canvas as shared tiles and moves pixels between them and flat buffers. Pixel and
 * rectangle writes go through writable(), which first replaces an absent or frozen tile, while
 * fillAll() and load() fill the slots themselves. Whole-canvas passes run one parallel call per
 * tile, and each call touches only its own slot or its own part of the output, so they take no
 * locks; bounds and hashes are combined serially afterwards. Nothing here guards the slots, so a
 * set must not be changed while another thread uses it.
 */
#include "engine/core/TileSet.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/StreamingCopy.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// The part of tile `index` on the canvas, as an origin and a size.
struct TileArea {
  int x0, y0, w, h;
};

TileArea areaOf(const TileGrid& grid, int index) {
  const IRect r = grid.rect(index);
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
          static_cast<int>(r.h)};
}

// Smallest rectangle of pixels with a non-zero alpha within one tile's canvas part.
std::optional<IRect> tileContentBounds(const Tile& tile, const TileArea& area) {
  // The column limits start outside the range so that the first visible row replaces both; minRow
  // = -1 means no visible row has been found.
  int minCol = kTileSize, maxCol = -1, minRow = -1, maxRow = -1;
  for (int ty = 0; ty < area.h; ++ty) {
    const std::uint8_t* row = tile.row(ty);
    if (alphaIsZero(row, static_cast<std::size_t>(area.w))) continue;
    if (minRow < 0) minRow = ty;
    maxRow = ty;
    // The row is known to hold a non-zero alpha within area.w, so both scans stop inside it
    // without a bounds test.
    int first = 0;
    while (row[first * 4 + 3] == 0) ++first;
    int last = area.w - 1;
    while (row[last * 4 + 3] == 0) --last;
    minCol = std::min(minCol, first);
    maxCol = std::max(maxCol, last);
  }
  if (minRow < 0) return std::nullopt;
  // Both ends are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
  return IRect{area.x0 + minCol, area.y0 + minRow, maxCol - minCol + 1, maxRow - minRow + 1};
}

}  // namespace

TileSet::TileSet(const TileGrid& grid)
    : tiles_(static_cast<std::size_t>(grid.count())), grid_(grid) {}

TileSet::TileSet(const TileGrid& grid, std::vector<TilePtr> tiles)
    : tiles_(std::move(tiles)), grid_(grid) {
  // Counts tiles_, since the parameter was already moved from in the initialiser list.
  if (tiles_.size() != static_cast<std::size_t>(grid.count())) {
    throw std::invalid_argument("a tile set over " + std::to_string(grid.count()) +
                                " cells was given " + std::to_string(tiles_.size()) + " tiles");
  }
}

Tile& TileSet::writable(int index) {
  // A negative index turns into a huge std::size_t, which at() rejects with std::out_of_range.
  TilePtr& slot = tiles_.at(static_cast<std::size_t>(index));
  if (!slot) {
    slot = std::make_shared<Tile>();
  } else if (slot->frozen()) {
    // Only this slot moves to the copy; other holders of the frozen tile keep it with its old
    // pixels.
    slot = std::make_shared<Tile>(*slot);
  }
  return *slot;
}

// Can be const because the flag lives in the tiles, not in the set's pointers. It therefore also
// holds for every other set that shares those tiles.
void TileSet::freeze() const {
  for (const TilePtr& tile : tiles_) {
    if (tile) tile->freeze();
  }
}

RGBA8 TileSet::pixel(std::int64_t x, std::int64_t y) const {
  // Tested in 64 bits before the casts below, as a large coordinate could otherwise narrow to one
  // on the canvas.
  if (x < 0 || y < 0 || x >= grid_.width() || y >= grid_.height()) return {0, 0, 0, 0};
  const TilePtr& tile =
      tiles_[static_cast<std::size_t>(grid_.index(static_cast<int>(x), static_cast<int>(y)))];
  if (!tile) return {0, 0, 0, 0};
  // The low 8 bits are the position within the tile: x = 300 is column 44 of tile column 1.
  const std::uint8_t* p =
      tile->row(static_cast<int>(y & (kTileSize - 1))) + (x & (kTileSize - 1)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::uint8_t TileSet::alpha(std::int64_t x, std::int64_t y) const { return pixel(x, y)[3]; }

void TileSet::setPixel(std::int64_t x, std::int64_t y, const RGBA8& bytes) {
  if (x < 0 || y < 0 || x >= grid_.width() || y >= grid_.height()) return;
  Tile& tile = writable(grid_.index(static_cast<int>(x), static_cast<int>(y)));
  std::memcpy(tile.row(static_cast<int>(y & (kTileSize - 1))) + (x & (kTileSize - 1)) * 4,
              bytes.data(), 4);
}

bool TileSet::isEmpty() const {
  for (const TilePtr& tile : tiles_) {
    if (tile && !tile->isEmpty()) return false;
  }
  return true;
}

void TileSet::write(const RGBABuffer& buffer, const IRect& rect) {
  writeRows(buffer, rect,
            [](const std::uint8_t* src, std::uint8_t* dst, std::int64_t, std::int64_t, int w) {
              std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
            });
}

void TileSet::fillAll(const RGBA8& bytes) {
  std::uint32_t word;
  // Copying the four bytes as they lie keeps their order in memory when the word is stored again,
  // whatever the byte order of the machine.
  std::memcpy(&word, bytes.data(), 4);
  concurrentPerform(tiles_.size(), [&](std::size_t i) {
    TilePtr& slot = tiles_[i];
    // Every byte is about to be set, so a replacement tile need not be zeroed or copied first.
    if (!slot || slot->frozen()) slot = std::make_shared<Tile>(Tile::Uninitialized{});
    // Also sets the pixels of edge tiles that lie past the canvas, which isEmpty() and
    // fingerprint() read.
    std::fill_n(reinterpret_cast<std::uint32_t*>(slot->pixels()), kTileBytes / 4, word);
  });
}

RGBABuffer TileSet::toBuffer() const {
  RGBABuffer buffer(grid_.width(), grid_.height());
  concurrentPerform(tiles_.size(), [&](std::size_t i) {
    const TilePtr& tile = tiles_[i];
    // An absent tile writes nothing, so its area keeps what the buffer's constructor put there.
    if (!tile) return;
    const TileArea area = areaOf(grid_, static_cast<int>(i));
    for (int ty = 0; ty < area.h; ++ty) {
      // Falls back to memcpy when the destination is not 16-byte aligned or the row is not a
      // multiple of 64 bytes, as a cut tile's may be.
      streamingCopy(buffer.row(area.y0 + ty) + static_cast<std::size_t>(area.x0) * 4, tile->row(ty),
                    static_cast<std::size_t>(area.w) * 4);
    }
    // Fences in the worker that did the streaming stores, before the end of its call lets another
    // thread read them.
    streamingFence();
  });
  return buffer;
}

void TileSet::load(const RGBABuffer& buffer) {
  if (buffer.width() != grid_.width() || buffer.height() != grid_.height()) {
    throw PixelSizeError("A picture of " + std::to_string(buffer.width()) + " × " +
                         std::to_string(buffer.height()) + " pixels does not fit a canvas of " +
                         std::to_string(grid_.width()) + " × " + std::to_string(grid_.height()) +
                         ".");
  }
  concurrentPerform(tiles_.size(), [&](std::size_t i) {
    const TileArea area = areaOf(grid_, static_cast<int>(i));
    const std::size_t rowBytes = static_cast<std::size_t>(area.w) * 4;
    bool visible = false;
    // Stops at the first row with a visible pixel, so only transparent tiles are scanned to the
    // end.
    for (int ty = 0; ty < area.h && !visible; ++ty) {
      visible = !alphaIsZero(buffer.row(area.y0 + ty) + static_cast<std::size_t>(area.x0) * 4,
                             static_cast<std::size_t>(area.w));
    }
    if (!visible) {
      tiles_[i].reset();
      return;
    }
    const bool full = area.w == kTileSize && area.h == kTileSize;
    // A cut tile starts zeroed because its pixels past the canvas edge are never copied, yet count
    // in isEmpty() and fingerprint().
    auto tile = full ? std::make_shared<Tile>(Tile::Uninitialized{}) : std::make_shared<Tile>();
    for (int ty = 0; ty < area.h; ++ty) {
      const std::uint8_t* source = buffer.row(area.y0 + ty) + static_cast<std::size_t>(area.x0) * 4;
      if (full) {
        // A full tile's rows are 1,024 bytes and 64-byte aligned, which meets both conditions for
        // streaming.
        streamingCopy(tile->row(ty), source, rowBytes);
      } else {
        std::memcpy(tile->row(ty), source, rowBytes);
      }
    }
    streamingFence();
    tiles_[i] = std::move(tile);
  });
}

TileSet TileSet::from(const RGBABuffer& buffer) {
  TileSet set(TileGrid(buffer.width(), buffer.height()));
  set.load(buffer);
  return set;
}

RGBABuffer TileSet::region(const IRect& rect) const {
  RGBABuffer out(rect.w, rect.h);
  const IRect clipped = IRect{0, 0, grid_.width(), grid_.height()}.intersection(rect);
  for (int index : grid_.tiles(clipped)) {
    const TilePtr& tile = tiles_[static_cast<std::size_t>(index)];
    if (!tile) continue;
    const IRect part = grid_.rect(index).intersection(clipped);
    const IRect tileRect = grid_.rect(index);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      const std::uint8_t* src =
          tile->row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4;
      // Offsets count from the unclipped rectangle: with rect.x = -10, canvas column 0 lands in
      // column 10 of the result.
      std::uint8_t* dst = out.row(static_cast<int>(y - rect.y)) + (part.x - rect.x) * 4;
      std::memcpy(dst, src, static_cast<std::size_t>(part.w) * 4);
    }
  }
  return out;
}

std::optional<IRect> TileSet::contentBounds() const {
  // One slot per tile lets the workers store their results without a lock; the union is taken
  // afterwards on the calling thread.
  std::vector<std::optional<IRect>> perTile(tiles_.size());
  concurrentPerform(tiles_.size(), [&](std::size_t i) {
    if (tiles_[i]) perTile[i] = tileContentBounds(*tiles_[i], areaOf(grid_, static_cast<int>(i)));
  });
  IRect bounds = IRect::zero;
  for (const auto& r : perTile) {
    if (r) bounds = bounds.unionWith(*r);
  }
  if (bounds.isEmpty()) return std::nullopt;
  return bounds;
}

std::uint64_t TileSet::fingerprint() const {
  // The per-tile hashes are independent, so they run in parallel; only the short chain
  // that combines them in index order is serial.
  std::vector<std::optional<std::uint64_t>> perTile(tiles_.size());
  concurrentPerform(tiles_.size(), [&](std::size_t i) {
    const TilePtr& tile = tiles_[i];
    if (tile && !tile->isEmpty()) perTile[i] = OmbrelEngine::fnv(tile->pixels(), kTileBytes);
  });
  std::uint64_t h = OmbrelEngine::kFnvOffsetBasis;
  for (std::size_t i = 0; i < perTile.size(); ++i) {
    if (!perTile[i]) continue;
    // Mixing in the index i makes the same tile hash differently in another cell. Skipped tiles
    // leave h as it was, so absent and transparent ones cannot be told apart.
    h = (*perTile[i] ^ ((h ^ static_cast<std::uint64_t>(i)) * OmbrelEngine::kFnvPrime)) *
        OmbrelEngine::kFnvPrime;
  }
  return h;
}

}  // namespace lumatel
