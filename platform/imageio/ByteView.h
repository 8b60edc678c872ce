// Bounds-checked reads of integers from picture bytes, for the structure checks of this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lumatel::imageio {

class ByteView {
 public:
  ByteView() = default;
  ByteView(std::span<const std::uint8_t> bytes, bool bigEndian)
      : bytes_(bytes), bigEndian_(bigEndian) {}

  std::uint64_t size() const { return bytes_.size(); }
  bool bigEndian() const { return bigEndian_; }
  const std::uint8_t* data() const { return bytes_.data(); }

  // True when `length` bytes from `offset` lie inside the view (no overflow on huge values).
  bool has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::optional<std::uint8_t> u8(std::uint64_t offset) const {
    if (!has(offset, 1)) return std::nullopt;
    return bytes_[offset];
  }
  std::optional<std::uint16_t> u16(std::uint64_t offset) const {
    return read<std::uint16_t>(offset);
  }
  std::optional<std::uint32_t> u32(std::uint64_t offset) const {
    return read<std::uint32_t>(offset);
  }
  std::optional<std::uint64_t> u64(std::uint64_t offset) const {
    return read<std::uint64_t>(offset);
  }

  // The bytes from `offset` on (empty when it lies beyond the end).
  ByteView from(std::uint64_t offset) const {
    if (offset >= bytes_.size()) return ByteView({}, bigEndian_);
    return ByteView(bytes_.subspan(offset), bigEndian_);
  }
  ByteView withEndianness(bool bigEndian) const { return ByteView(bytes_, bigEndian); }

 private:
  template <typename T>
  std::optional<T> read(std::uint64_t offset) const {
    if (!has(offset, sizeof(T))) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      const std::size_t shift = bigEndian_ ? (sizeof(T) - 1 - i) * 8 : i * 8;
      value = static_cast<T>(value | (static_cast<T>(bytes_[offset + i]) << shift));
    }
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  bool bigEndian_ = false;
};

}  // namespace lumatel::imageio
