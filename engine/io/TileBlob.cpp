// Storing the tiles of a file being written: each tile's kept form written as it is, the others
// compressed in parallel (and their streams kept with them), laid out in set order.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/io/KeptTileForms.h"
#include "engine/io/TiledContainer.h"
#include "platform/compression/Lzfse.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::TiledContainer {
namespace {

// Room for an LZFSE stream that grew a little past the tile (such a tile is stored raw).
constexpr std::size_t kScratchBytes = kTileBytes + 4096;

struct Job {
  int index = 0;
  TilePtr tile;
  bool skipped = false;  // all alpha bytes 0: not stored at all
  bool encoded = false;  // compressed for this file
  Part part;
};

std::uint8_t* scratch() {
  thread_local const std::unique_ptr<std::uint8_t[]> buffer =
      std::make_unique_for_overwrite<std::uint8_t[]>(kScratchBytes);
  return buffer.get();
}

void storeRaw(Job& job) {
  job.part.code = kRawTile;
  job.part.bytes = {job.tile->pixels(), kTileBytes};
}

// The tile's kept form when it can still be had; false when the tile must be compressed.
bool reuse(Job& job, const TileEncoding& form) {
  if (form.format() == kRawTile) {
    storeRaw(job);
    return true;
  }
  job.part.code = form.format();
  if (const std::span<const std::uint8_t> held = form.bytes(); !held.empty()) {
    job.part.bytes = held;
    return true;
  }
  auto copy = std::make_unique_for_overwrite<std::uint8_t[]>(form.size());
  if (!form.read({copy.get(), form.size()})) return false;
  job.part.bytes = {copy.get(), form.size()};
  job.part.stream = std::move(copy);
  return true;
}

// The tile's LZFSE stream when it is 1 to 262,143 bytes long, kept with the tile when the
// allowance lets it; otherwise the raw tile.
void compress(Job& job, const KeepAllowance& allowance) {
  Tile& tile = *job.tile;
  job.encoded = true;
  std::uint8_t* out = scratch();
  const std::size_t length =
      lzfseEncode(std::span(tile.pixels(), kTileBytes), std::span(out, kScratchBytes));
  if (length < 1 || length >= kTileBytes) {
    std::unique_ptr<const TileEncoding> raw = rawForm(kRawTile);
    tile.keepEncoding(raw);
    storeRaw(job);
    return;
  }
  auto stream = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  std::memcpy(stream.get(), out, length);
  job.part.code = kLzfseTile;
  job.part.bytes = {stream.get(), length};
  if (tile.frozen()) {
    std::unique_ptr<const TileEncoding> form = allowance.keep(kLzfseTile, stream, length);
    if (form && !tile.keepEncoding(form)) job.part.form = std::move(form);  // another was first
    if (!stream) return;  // the form holds the bytes, with the tile or with the part
  }
  job.part.stream = std::move(stream);
}

void store(Job& job, const KeepAllowance& allowance) {
  if (job.tile->isEmpty()) {
    job.skipped = true;
    return;
  }
  // A form whose bytes changed in the file cannot be replaced; the tile is compressed anew.
  if (const TileEncoding* form = job.tile->encoding(); form && reuse(job, *form)) return;
  compress(job, allowance);
}

}  // namespace

TileBlob::TileBlob(std::span<const TileSet* const> sets) {
  std::vector<Job> jobs;
  for (const TileSet* set : sets) {
    if (!set) continue;
    for (std::size_t i = 0; i < set->tiles().size(); ++i) {
      if (const TilePtr& tile = set->tiles()[i]) {
        Job job;
        job.index = static_cast<int>(i);
        job.tile = tile;
        jobs.push_back(std::move(job));
      }
    }
  }
  const KeepAllowance allowance;
  concurrentPerform(jobs.size(), [&](std::size_t k) { store(jobs[k], allowance); });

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
      (job.encoded ? work_.encoded : work_.reused) += 1;
      const auto length = static_cast<std::int64_t>(job.part.bytes.size());
      list.push_back(TileEntry{job.index, static_cast<std::int64_t>(size_), length, job.part.code});
      job.part.tile = std::move(job.tile);
      parts_.push_back(std::move(job.part));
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
  part.code = kPreviewPicture;
  part.picture = std::move(bytes);
  part.bytes = part.picture;
  parts_.push_back(std::move(part));
  return entry;
}

void TileBlob::write(ByteSink& sink) const {
  for (const Part& part : parts_) sink.write(part.bytes);
}

}  // namespace lumatel::TiledContainer
