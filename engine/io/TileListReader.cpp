// Reading the tile lists of a file: every tile decoded in parallel straight from the file's
// bytes into a new tile, the first failure in file order reported.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/io/TiledContainer.h"
#include "platform/compression/Lzfse.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::TiledContainer {
namespace {

enum class Outcome { pending, read, place, data, length };

struct Job {
  const TileEntry* entry = nullptr;
  TilePtr tile;
  Outcome outcome = Outcome::pending;
};

Outcome readTile(std::span<const std::uint8_t> file, std::int64_t blobStart, int tileCount,
                 const TileEntry& entry, TilePtr& tile) {
  const std::int64_t available = static_cast<std::int64_t>(file.size()) - blobStart;
  if (entry.i < 0 || entry.i >= tileCount || entry.o < 0 || entry.n <= 0 || entry.o > available ||
      entry.n > available - entry.o) {
    return Outcome::place;
  }
  const std::uint8_t* source = file.data() + blobStart + entry.o;
  const auto length = static_cast<std::size_t>(entry.n);
  if (entry.c != kLzfseTile && length != kTileBytes) return Outcome::length;
  // Every byte is written below before the tile is kept.
  tile = std::make_shared<Tile>(Tile::Uninitialized{});
  if (entry.c == kLzfseTile) {
    if (lzfseDecode(std::span(source, length), std::span(tile->pixels(), kTileBytes)) !=
        kTileBytes) {
      tile.reset();
      return Outcome::data;
    }
  } else {
    std::memcpy(tile->pixels(), source, kTileBytes);
  }
  return Outcome::read;
}

std::string detailOf(const TileEntry& entry, Outcome outcome) {
  std::string detail = "tile " + std::to_string(entry.i);
  if (outcome == Outcome::data) detail += " data";
  if (outcome == Outcome::length) detail += " length";
  return detail;
}

}  // namespace

std::vector<TileSet> readTileLists(std::span<const std::uint8_t> file, std::int64_t blobStart,
                                   const TileGrid& grid,
                                   std::span<const std::vector<TileEntry>* const> lists,
                                   PlaneBudget& budget) {
  for (const std::vector<TileEntry>* list : lists) spendTileSet(budget, grid, list->size());

  std::vector<Job> jobs;
  for (const std::vector<TileEntry>* list : lists) {
    for (const TileEntry& entry : *list) jobs.push_back(Job{&entry, nullptr, Outcome::pending});
  }
  // Once a tile fails, the tiles after it in file order cannot change the outcome.
  std::atomic<std::size_t> firstFailure{std::numeric_limits<std::size_t>::max()};
  concurrentPerform(jobs.size(), [&](std::size_t k) {
    if (k > firstFailure.load(std::memory_order_relaxed)) return;
    Job& job = jobs[k];
    job.outcome = readTile(file, blobStart, grid.count(), *job.entry, job.tile);
    if (job.outcome == Outcome::read) return;
    std::size_t seen = firstFailure.load(std::memory_order_relaxed);
    while (k < seen && !firstFailure.compare_exchange_weak(seen, k, std::memory_order_relaxed)) {
    }
  });
  const std::size_t failed = firstFailure.load();
  if (failed < jobs.size()) {
    throw Fault{Fault::Kind::damaged, detailOf(*jobs[failed].entry, jobs[failed].outcome)};
  }

  std::vector<TileSet> sets;
  sets.reserve(lists.size());
  std::size_t next = 0;
  for (const std::vector<TileEntry>* list : lists) {
    TileSet set(grid);
    for (const TileEntry& entry : *list) {
      set.setTile(static_cast<int>(entry.i), std::move(jobs[next++].tile));
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

}  // namespace lumatel::TiledContainer
