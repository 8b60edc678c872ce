/*
 * Holds the encoded forms of tiles and bounds the memory that streams kept by saves may take. One
 * process-wide counter tracks those bytes: keep() charges it before it builds a form, and the
 * form's destructor gives the bytes back. Streams left in a file and raw tiles are not charged. A
 * file stream is checked against its checksum on every read.
 */
#include "engine/io/KeptTileForms.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/Tile.h"
#include "engine/io/AvailableMemory.h"

namespace lumatel::TiledContainer {
namespace {

// Relaxed ordering is enough throughout, because the counter guards no other data.
std::atomic<std::int64_t> kept{0};

// Takes `bytes` from what may be kept unless that passes `limit`.
bool charge(std::int64_t bytes, std::int64_t limit) {
  std::int64_t now = kept.load(std::memory_order_relaxed);
  do {
    if (now + bytes > limit) return false;
  } while (!kept.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

// Build one only after charge() has accepted its length, since the destructor subtracts that
// length unconditionally.
class StreamInMemory final : public TileEncoding {
 public:
  StreamInMemory(std::int64_t format, std::unique_ptr<std::uint8_t[]> stream, std::size_t length)
      : TileEncoding(format, length), stream_(std::move(stream)) {}
  ~StreamInMemory() override {
    kept.fetch_sub(static_cast<std::int64_t>(size()), std::memory_order_relaxed);
  }
  std::span<const std::uint8_t> bytes() const override { return {stream_.get(), size()}; }

 private:
  std::unique_ptr<std::uint8_t[]> stream_;
};

class StreamInFile final : public TileEncoding {
 public:
  StreamInFile(std::int64_t format, std::shared_ptr<const OpenFile> file, std::int64_t offset,
               std::size_t length, std::uint64_t checksum)
      : TileEncoding(format, length),
        file_(std::move(file)),
        offset_(offset),
        checksum_(checksum) {}
  bool read(std::span<std::uint8_t> out) const override {
    // A larger buffer is fine, as only its first size() bytes are filled. After a false result
    // those bytes may hold data that failed the check.
    if (out.size() < size()) return false;
    const std::span<std::uint8_t> bytes = out.first(size());
    // Another program may have written over the file since: its bytes then no longer match.
    return file_->readAt(offset_, bytes) && checksumOf(bytes) == checksum_;
  }

 private:
  std::shared_ptr<const OpenFile> file_;
  std::int64_t offset_;
  std::uint64_t checksum_;
};

}  // namespace

std::int64_t keptBytesInMemory() { return kept.load(std::memory_order_relaxed); }

// The limit covers the total, including what is already kept: 1 GB kept and 7 GB available give 2
// GB, so 1 GB more may be added.
KeepAllowance::KeepAllowance() : limit_((keptBytesInMemory() + availableMemoryBytes()) / 4) {}

std::unique_ptr<const TileEncoding> KeepAllowance::keep(std::int64_t format,
                                                        std::unique_ptr<std::uint8_t[]>& stream,
                                                        std::size_t length) const {
  if (!stream || !charge(static_cast<std::int64_t>(length), limit_)) return nullptr;
  try {
    return std::make_unique<StreamInMemory>(format, std::move(stream), length);
  } catch (const std::bad_alloc&) {
    // No form was built whose destructor would return the charge, so it is undone here.
    kept.fetch_sub(static_cast<std::int64_t>(length), std::memory_order_relaxed);
    throw;
  }
}

std::unique_ptr<const TileEncoding> rawForm(std::int64_t format) {
  // The plain base class serves, with the size of a whole tile and no stream of its own.
  return std::make_unique<TileEncoding>(format, kTileBytes);
}

std::unique_ptr<const TileEncoding> fileForm(std::int64_t format,
                                             std::shared_ptr<const OpenFile> file,
                                             std::int64_t offset, std::size_t length,
                                             std::uint64_t checksum) {
  return std::make_unique<StreamInFile>(format, std::move(file), offset, length, checksum);
}

std::uint64_t checksumOf(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = OmbrelEngine::kFnvOffsetBasis;
  std::size_t i = 0;
  // Takes whole words first and leaves at most 7 bytes for the last step: 20 bytes make two words
  // and a tail of 4. Adding to i, rather than subtracting from the unsigned size, keeps short
  // input from wrapping.
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    // Copied because the bytes need not be aligned for a 64-bit read.
    std::memcpy(&word, bytes.data() + i, 8);
    hash = OmbrelEngine::fnvMix(hash, word);
  }
  return OmbrelEngine::fnvAppend(hash, bytes.data() + i, bytes.size() - i);
}

}  // namespace lumatel::TiledContainer
