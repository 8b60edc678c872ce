/*
 * Makes, reads and prints 16-byte identifiers. Random bytes come from a generator kept per thread
 * and get their version and variant bits set before they become an identifier. Parsing and
 * printing walk the same 36-character layout in opposite directions, so printed text parses back
 * to the same bytes. The hash covers the same bytes that equality compares, so equal identifiers
 * hash alike.
 */
#include "platform/foundation/Uuid.h"

#include <random>

namespace lumatel {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
  // One generator per thread, seeded from the system's entropy source.
  thread_local std::mt19937_64 generator([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  Bytes bytes;
  for (std::size_t i = 0; i < 16; i += 8) {
    const std::uint64_t word = generator();
    for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  // Counts hex digits only, so dashes do not shift the bytes: 36 characters less 4 dashes are 32
  // digits, exactly 16 bytes.
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) return std::nullopt;
    // The high digit comes first: 'E' gives 0xE0, then '6' makes it 0xE6. The OR relies on the
    // bytes starting at zero.
    bytes[nibble / 2] =
        static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::string() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Byte indexes, not text positions: after 4, 6, 8 and 10 bytes the dashes land at characters
    // 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[bytes_[i] >> 4]);
    out.push_back(kDigits[bytes_[i] & 0x0F]);
  }
  return out;
}

}  // namespace lumatel

std::size_t std::hash<lumatel::Uuid>::operator()(const lumatel::Uuid& id) const noexcept {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::uint8_t byte : id.bytes()) h = (h ^ byte) * 0x100000001B3ull;
  return static_cast<std::size_t>(h);
}
