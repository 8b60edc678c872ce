// A big-endian byte reader over input it holds (its own copy, or a mapped file): every read is
// tested against the end first and fails with BEReader::Short, never reading past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/io/InputBytes.h"
#include "platform/foundation/LumatelError.h"

namespace lumatel {

// Bytes of a reader's input that share its hold on it; `startIndex()` is their position in it.
class ByteSlice {
 public:
  ByteSlice() = default;
  ByteSlice(std::shared_ptr<const InputBytes> source, std::size_t start, std::size_t size)
      : source_(std::move(source)), start_(start), size_(size) {}

  std::span<const std::uint8_t> bytes() const {
    if (!source_) return {};
    return source_->bytes().subspan(start_, size_);
  }
  operator std::span<const std::uint8_t>() const { return bytes(); }
  std::size_t startIndex() const { return start_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::shared_ptr<const InputBytes> source_;
  std::size_t start_ = 0;
  std::size_t size_ = 0;
};

class BEReader {
 public:
  // The input ended before the value being read (or a count was negative).
  class Short : public LumatelError {
   public:
    Short() : LumatelError("The file is cut short.") {}
  };

  explicit BEReader(std::span<const std::uint8_t> input);
  explicit BEReader(std::vector<std::uint8_t>&& input);
  explicit BEReader(std::shared_ptr<const InputBytes> input);

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  // u32() as a signed 32-bit pattern, widened.
  std::int64_t i32();
  // Four bytes as UTF-8 text, malformed sequences replaced by U+FFFD.
  std::string tag();
  // Moves on by n bytes; a negative n, or one past the end, throws Short.
  void skip(std::int64_t n);
  ByteSlice slice(std::int64_t n);

  std::int64_t pos() const { return pos_; }
  // Any position is allowed, also one past the end or before the start; the next read
  // then throws Short.
  void setPos(std::int64_t position) { pos_ = position; }
  std::int64_t size() const { return static_cast<std::int64_t>(d_.size()); }
  std::int64_t remaining() const { return pos_ >= 0 && pos_ <= size() ? size() - pos_ : 0; }
  // Every byte of the input, sharing the reader's hold on it, for decoders that find their own
  // way through it once its structure has been read.
  ByteSlice whole() const { return ByteSlice(source_, 0, d_.size()); }
  const InputBytes& input() const { return *source_; }

 private:
  // Throws Short unless n bytes from pos lie inside the input; leaves pos alone.
  void require(std::int64_t n) const;

  std::shared_ptr<const InputBytes> source_;
  std::span<const std::uint8_t> d_;
  std::int64_t pos_ = 0;
};

}  // namespace lumatel
