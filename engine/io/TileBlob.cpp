// Storing the tiles of a file being written: compressed in parallel, laid out in set order.
#include <algorithm>
#include <vector>

#include "engine/io/TiledContainer.h"
#include "platform/compression/Lzfse.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::TiledContainer {
namespace {

// Room for an LZFSE stream that grew a little past the tile; such a stream is stored raw.
constexpr std::size_t kScratchBytes = kTileBytes + 4096;

struct Job {
  int index = 0;
  const TilePtr* tile = nullptr;
  bool skipped = false;              // all alpha bytes 0: not stored at all
  std::vector<std::uint8_t> stream;  // empty: stored raw
};

// The tile's LZFSE stream when it is 1 to 262,143 bytes long; otherwise nothing (stored raw).
void compress(Job& job) {
  const Tile& tile = **job.tile;
  if (tile.isEmpty()) {
    job.skipped = true;
    return;
  }
  thread_local std::vector<std::uint8_t> scratch(kScratchBytes);
  const std::size_t length =
      lzfseEncode(std::span(tile.pixels(), kTileBytes), std::span(scratch.data(), kScratchBytes));
  if (length >= 1 && length < kTileBytes)
    job.stream.assign(scratch.begin(), scratch.begin() + length);
}

}  // namespace

std::span<const std::uint8_t> TileBlob::Part::bytes() const {
  if (raw) return {raw->pixels(), kTileBytes};
  return stored;
}

TileBlob::TileBlob(std::span<const TileSet* const> sets) {
  std::vector<Job> jobs;
  for (const TileSet* set : sets) {
    if (!set) continue;
    for (std::size_t i = 0; i < set->tiles().size(); ++i) {
      if (set->tiles()[i]) jobs.push_back(Job{static_cast<int>(i), &set->tiles()[i], false, {}});
    }
  }
  concurrentPerform(jobs.size(), [&](std::size_t k) { compress(jobs[k]); });

  std::size_t next = 0;
  entries_.reserve(sets.size());
  for (const TileSet* set : sets) {
    if (!set) {
      entries_.emplace_back();
      continue;
    }
    std::vector<TileEntry> list;
    const std::size_t present = static_cast<std::size_t>(std::count_if(
        set->tiles().begin(), set->tiles().end(), [](const TilePtr& t) { return t != nullptr; }));
    for (std::size_t end = next + present; next < end; ++next) {
      Job& job = jobs[next];
      if (job.skipped) continue;
      const bool raw = job.stream.empty();
      const std::int64_t length = raw ? static_cast<std::int64_t>(kTileBytes)
                                      : static_cast<std::int64_t>(job.stream.size());
      list.push_back(TileEntry{job.index, static_cast<std::int64_t>(size_), length,
                               raw ? kRawTile : kLzfseTile});
      parts_.push_back(raw ? Part{{}, *job.tile} : Part{std::move(job.stream), nullptr});
      size_ += static_cast<std::uint64_t>(length);
    }
    entries_.push_back(std::move(list));
  }
}

TileEntry TileBlob::appendPicture(std::vector<std::uint8_t> bytes) {
  const TileEntry entry{-1, static_cast<std::int64_t>(size_),
                        static_cast<std::int64_t>(bytes.size()), kPreviewPicture};
  size_ += bytes.size();
  parts_.push_back(Part{std::move(bytes), nullptr});
  return entry;
}

void TileBlob::write(ByteSink& sink) const {
  for (const Part& part : parts_) sink.write(part.bytes());
}

}  // namespace lumatel::TiledContainer
