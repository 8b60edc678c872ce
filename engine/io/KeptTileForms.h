// The encoded forms the tiles of the tiled document files keep (see TileEncoding): a stream
// made for a save and held in memory, a stream read from a file and left there, and the mark of
// a tile stored raw. Memory for streams held in memory is bounded: a form goes with its tile,
// and a save keeps new ones only while all of them together stay under a quarter of what they
// and the memory available make, so under memory pressure a save keeps nothing new and the next
// one encodes those tiles again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/TileEncoding.h"
#include "engine/io/OpenFile.h"

namespace lumatel::TiledContainer {

// The bytes the streams held in memory take now, over every document.
std::int64_t keptBytesInMemory();

// What one save may still keep in memory, measured when it starts.
class KeepAllowance {
 public:
  KeepAllowance();
  explicit KeepAllowance(std::int64_t limit) : limit_(limit) {}
  // A form that takes the stream over (its storage code and `length` bytes), or none, the
  // stream left with the caller, when keeping it would pass the limit.
  std::unique_ptr<const TileEncoding> keep(std::int64_t format,
                                           std::unique_ptr<std::uint8_t[]>& stream,
                                           std::size_t length) const;

 private:
  std::int64_t limit_;
};

// The form of a tile stored raw: its own pixels, nothing kept beside them.
std::unique_ptr<const TileEncoding> rawForm(std::int64_t format);

// A stream that lies in a file, `length` bytes from `offset`, with the checksum of its bytes
// when they were read: reading it again gives them only while they are still those bytes.
std::unique_ptr<const TileEncoding> fileForm(std::int64_t format,
                                             std::shared_ptr<const OpenFile> file,
                                             std::int64_t offset, std::size_t length,
                                             std::uint64_t checksum);

// The checksum fileForm keeps: a 64-bit hash of the bytes, a word at a time.
std::uint64_t checksumOf(std::span<const std::uint8_t> bytes);

}  // namespace lumatel::TiledContainer
