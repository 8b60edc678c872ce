// An append-only big-endian byte writer with back-patching of 32-bit lengths, for the PSD
// codecs and the Photoshop swatch files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lumatel {

class BEWriter {
 public:
  void u8(std::uint8_t value) { out_.push_back(value); }
  void u16(std::uint16_t value);
  // Two 16-bit halves, high half first; a signed value goes through its bit pattern.
  void u32(std::uint32_t value);
  void bytes(std::span<const std::uint8_t> data);
  // The UTF-8 bytes of a short text such as "8BPS" or a four-character blend key.
  void tag(std::string_view text);

  // The bytes written so far; also the position of the next byte.
  std::size_t count() const { return out_.size(); }
  // Overwrites the four bytes at `position` with `value`, big-endian. The four bytes must
  // already have been written (std::out_of_range otherwise).
  void patchU32(std::size_t position, std::uint32_t value);

  const std::vector<std::uint8_t>& data() const& { return out_; }
  std::vector<std::uint8_t> data() && { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace lumatel
