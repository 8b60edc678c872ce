// Storing the tiles of a file being written: compressed in parallel, laid out in set order.
#include <algorithm>
#include <vector>

#include "engine/io/TiledContainer.h"
#include "platform/compression/Lzfse.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::TiledContainer {
namespace {

// Room for an LZFSE stream that grew a little past the tile (such a tile is stored raw).
constexpr std::size_t kScratchBytes = kTileBytes + 4096;

struct Job {
  int index = 0;
  const TilePtr* tile = nullptr;
  bool skipped = false;                    // all alpha bytes 0: not stored at all
  std::unique_ptr<std::uint8_t[]> stream;  // none: stored raw
  std::size_t length = 0;
};

// The tile's LZFSE stream when it is 1 to 262,143 bytes long; otherwise none (stored raw).
void compress(Job& job) {
  const Tile& tile = **job.tile;
  if (tile.isEmpty()) {
    job.skipped = true;
    return;
  }
  job.stream = std::make_unique_for_overwrite<std::uint8_t[]>(kScratchBytes);
  job.length =
      lzfseEncode(std::span(tile.pixels(), kTileBytes), std::span(job.stream.get(), kScratchBytes));
  if (job.length < 1 || job.length >= kTileBytes) {
    job.stream.reset();
    job.length = kTileBytes;
  }
}

}  // namespace

std::span<const std::uint8_t> TileBlob::Part::bytes() const {
  if (raw) return {raw->pixels(), kTileBytes};
  if (stream) return {stream.get(), length};
  return picture;
}

TileBlob::TileBlob(std::span<const TileSet* const> sets) {
  std::vector<Job> jobs;
  for (const TileSet* set : sets) {
    if (!set) continue;
    for (std::size_t i = 0; i < set->tiles().size(); ++i) {
      if (set->tiles()[i])
        jobs.push_back(Job{static_cast<int>(i), &set->tiles()[i], false, nullptr, 0});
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
      const bool raw = !job.stream;
      const auto length = static_cast<std::int64_t>(job.length);
      list.push_back(TileEntry{job.index, static_cast<std::int64_t>(size_), length,
                               raw ? kRawTile : kLzfseTile});
      Part part;
      if (raw) {
        part.raw = *job.tile;
      } else {
        part.stream = std::move(job.stream);
      }
      part.length = job.length;
      parts_.push_back(std::move(part));
      size_ += static_cast<std::uint64_t>(length);
    }
    entries_.push_back(std::move(list));
  }
}

TileEntry TileBlob::appendPicture(std::vector<std::uint8_t> bytes) {
  const TileEntry entry{-1, static_cast<std::int64_t>(size_),
                        static_cast<std::int64_t>(bytes.size()), kPreviewPicture};
  size_ += bytes.size();
  Part part;
  part.length = bytes.size();
  part.picture = std::move(bytes);
  parts_.push_back(std::move(part));
  return entry;
}

void TileBlob::write(ByteSink& sink) const {
  for (const Part& part : parts_) sink.write(part.bytes());
}

}  // namespace lumatel::TiledContainer
