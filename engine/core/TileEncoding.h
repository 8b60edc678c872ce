// The encoded form a frozen tile keeps beside its pixels: the bytes a file stores the tile as,
// so that writing the tile again needs no encoding. What the format code means, and whether the
// bytes lie in memory or in the file the tile was read from, is the file code's own business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumatel {

class TileEncoding {
 public:
  TileEncoding(std::int64_t format, std::size_t size) : format_(format), size_(size) {}
  virtual ~TileEncoding() = default;
  TileEncoding(const TileEncoding&) = delete;
  TileEncoding& operator=(const TileEncoding&) = delete;

  // The storage code the writer records for the tile, and the stored length.
  std::int64_t format() const { return format_; }
  std::size_t size() const { return size_; }

  // The stored bytes when they are held in memory; empty when they must be read(), or when the
  // format stores the tile's own pixels.
  virtual std::span<const std::uint8_t> bytes() const { return {}; }
  // Copies the stored bytes into `out` (size() of them): true when they are still exactly the
  // ones kept. Forms held in memory always are.
  virtual bool read(std::span<std::uint8_t> out) const;

 private:
  std::int64_t format_;
  std::size_t size_;
};

}  // namespace lumatel
