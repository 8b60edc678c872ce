// Reading the tile lists of a file: every distinct stored part decoded once, in parallel,
// straight from the file's bytes into a new tile, the first failure in file order reported.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "engine/io/KeptTileForms.h"
#include "engine/io/TiledContainer.h"
#include "platform/compression/Lzfse.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::TiledContainer {
namespace {

enum class Outcome { pending, read, place, data, length };

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One distinct stored part, and the first entry in file order that points to it.
struct Job {
  std::int64_t offset = 0;  // from the blob's start
  std::int64_t length = 0;
  bool lzfse = false;
  std::size_t firstEntry = 0;
  TilePtr tile;
  Outcome outcome = Outcome::pending;
};

bool liesInBlob(const TileEntry& entry, std::int64_t available, int tileCount) {
  return entry.i >= 0 && entry.i < tileCount && entry.o >= 0 && entry.n > 0 &&
         entry.o <= available && entry.n <= available - entry.o;
}

void decode(const InputBytes& file, std::int64_t blobStart, Job& job) {
  const std::int64_t at = blobStart + job.offset;
  const std::span<const std::uint8_t> stored =
      file.bytes().subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(job.length));
  if (!job.lzfse && stored.size() != kTileBytes) {
    job.outcome = Outcome::length;
    return;
  }
  // Every byte is written below before the tile is kept.
  auto tile = std::make_shared<Tile>(Tile::Uninitialized{});
  if (job.lzfse) {
    if (lzfseDecode(stored, std::span(tile->pixels(), kTileBytes)) != kTileBytes) {
      job.outcome = Outcome::data;
      file.release(at, job.length);
      return;
    }
  } else {
    std::memcpy(tile->pixels(), stored.data(), kTileBytes);
  }
  // Shared by every entry that points here, and by the document's history.
  tile->freeze();
  if (file.file()) {
    // Streams longer than a raw tile are stored raw when written again, as the writer stores them.
    std::unique_ptr<const TileEncoding> form;
    if (!job.lzfse) {
      form = rawForm(kRawTile);
    } else if (stored.size() < kTileBytes) {
      form = fileForm(kLzfseTile, file.file(), at, stored.size(), checksumOf(stored));
    }
    tile->keepEncoding(form);
  }
  file.release(at, job.length);
  job.tile = std::move(tile);
  job.outcome = Outcome::read;
}

std::string detailOf(const TileEntry& entry, Outcome outcome) {
  std::string detail = "tile " + std::to_string(entry.i);
  if (outcome == Outcome::data) detail += " data";
  if (outcome == Outcome::length) detail += " length";
  return detail;
}

}  // namespace

std::vector<TileSet> readTileLists(const InputBytes& file, std::int64_t blobStart,
                                   const TileGrid& grid,
                                   std::span<const std::vector<TileEntry>* const> lists,
                                   PlaneBudget& budget) {
  const std::int64_t available = file.size() - blobStart;
  std::vector<const TileEntry*> entries;
  for (const std::vector<TileEntry>* list : lists) {
    for (const TileEntry& entry : *list) entries.push_back(&entry);
  }
  // The distinct parts in the order of their first entries, and each entry's part.
  std::vector<Job> jobs;
  std::vector<std::size_t> jobOf(entries.size(), kNone);
  std::map<std::tuple<std::int64_t, std::int64_t, bool>, std::size_t> parts;
  std::size_t firstMisplaced = kNone;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const TileEntry& entry = *entries[k];
    if (!liesInBlob(entry, available, grid.count())) {
      firstMisplaced = std::min(firstMisplaced, k);
      continue;
    }
    const bool lzfse = entry.c == kLzfseTile;
    const auto [place, added] = parts.try_emplace({entry.o, entry.n, lzfse}, jobs.size());
    if (added) jobs.push_back(Job{entry.o, entry.n, lzfse, k, nullptr, Outcome::pending});
    jobOf[k] = place->second;
  }

  for (std::size_t k = 0; k < lists.size(); ++k) spendTileSet(budget, grid, 0);
  spendTiles(budget, jobs.size());

  // Once an entry fails, the parts first pointed to after it cannot change the outcome.
  std::atomic<std::size_t> firstFailure{firstMisplaced};
  concurrentPerform(jobs.size(), [&](std::size_t j) {
    Job& job = jobs[j];
    if (job.firstEntry > firstFailure.load(std::memory_order_relaxed)) return;
    decode(file, blobStart, job);
    if (job.outcome == Outcome::read) return;
    std::size_t seen = firstFailure.load(std::memory_order_relaxed);
    while (job.firstEntry < seen &&
           !firstFailure.compare_exchange_weak(seen, job.firstEntry, std::memory_order_relaxed)) {
    }
  });
  if (const std::size_t failed = firstFailure.load(); failed < entries.size()) {
    const Outcome outcome = jobOf[failed] == kNone ? Outcome::place : jobs[jobOf[failed]].outcome;
    throw Fault{Fault::Kind::damaged, detailOf(*entries[failed], outcome)};
  }

  std::vector<TileSet> sets;
  sets.reserve(lists.size());
  std::size_t next = 0;
  for (const std::vector<TileEntry>* list : lists) {
    TileSet set(grid);
    for (const TileEntry& entry : *list) {
      set.setTile(static_cast<int>(entry.i), jobs[jobOf[next++]].tile);
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

}  // namespace lumatel::TiledContainer
