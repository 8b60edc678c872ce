/*
 * Collects big-endian bytes in one growing vector; a length not yet known is written as a
 * placeholder at count() and filled in later through patchU32().
 */
#include "engine/io/BEWriter.h"

#include <stdexcept>

namespace lumatel {

void BEWriter::u16(std::uint16_t value) {
  out_.push_back(static_cast<std::uint8_t>(value >> 8));
  out_.push_back(static_cast<std::uint8_t>(value));
}

void BEWriter::u32(std::uint32_t value) {
  u16(static_cast<std::uint16_t>(value >> 16));
  u16(static_cast<std::uint16_t>(value & 0xFFFF));
}

void BEWriter::bytes(std::span<const std::uint8_t> data) {
  out_.insert(out_.end(), data.begin(), data.end());
}

void BEWriter::tag(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

void BEWriter::patchU32(std::size_t position, std::uint32_t value) {
  // The position is tested first, because the unsigned subtraction would wrap around for one past
  // the end.
  if (position > out_.size() || out_.size() - position < 4) {
    throw std::out_of_range("patchU32 past the written bytes");
  }
  for (int k = 0; k < 4; ++k) {
    // The shifts run 24, 16, 8, 0, highest byte first.
    out_[position + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
  }
}

}  // namespace lumatel
