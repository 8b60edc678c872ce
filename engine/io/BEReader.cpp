/*
 * Reads big-endian values from input the reader keeps alive. The constructors all end in the
 * shared-pointer one, and the reads pass through require() before they touch a byte or move the
 * position.
 */
#include "engine/io/BEReader.h"

#include "engine/io/TextEncoding.h"

namespace lumatel {

BEReader::BEReader(std::span<const std::uint8_t> input)
    : BEReader(std::vector<std::uint8_t>(input.begin(), input.end())) {}

BEReader::BEReader(std::vector<std::uint8_t>&& input)
    : BEReader(InputBytes::held(std::move(input))) {}

// d_ is a view into what source_ holds, so source_ must be initialised first, as its place in the
// class ensures.
BEReader::BEReader(std::shared_ptr<const InputBytes> input)
    : source_(std::move(input)), d_(source_->bytes()) {}

void BEReader::require(std::int64_t n) const {
  // Written so that no sum can overflow, whatever n or a caller-set position holds.
  if (n < 0 || pos_ < 0 || pos_ > size() || n > size() - pos_) throw Short();
}

std::uint8_t BEReader::u8() {
  require(1);
  return d_[static_cast<std::size_t>(pos_++)];
}

std::uint16_t BEReader::u16() {
  require(2);
  const auto value = static_cast<std::uint16_t>(d_[static_cast<std::size_t>(pos_)] << 8 |
                                                d_[static_cast<std::size_t>(pos_) + 1]);
  pos_ += 2;
  return value;
}

std::uint32_t BEReader::u32() {
  // Asking for all four bytes first leaves the position unmoved when only two or three remain.
  require(4);
  const std::uint32_t high = u16();
  return high << 16 | u16();
}

// 0xFFFFFFFF becomes -1.
std::int64_t BEReader::i32() { return static_cast<std::int32_t>(u32()); }

std::string BEReader::tag() {
  require(4);
  const auto bytes = d_.subspan(static_cast<std::size_t>(pos_), 4);
  pos_ += 4;
  return validUtf8(bytes);
}

void BEReader::skip(std::int64_t n) {
  require(n);
  pos_ += n;
}

ByteSlice BEReader::slice(std::int64_t n) {
  require(n);
  ByteSlice result(source_, static_cast<std::size_t>(pos_), static_cast<std::size_t>(n));
  pos_ += n;
  return result;
}

}  // namespace lumatel
