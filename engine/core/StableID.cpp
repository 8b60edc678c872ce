#include "engine/core/StableID.h"

#include <cstdint>

#include "engine/core/OmbrelEngine.h"

namespace lumatel {

Uuid stableID(std::string_view text) {
  const std::uint64_t first = OmbrelEngine::fnv(text.data(), text.size());
  // The offset basis with its 32-bit halves exchanged, the 32-bit FNV prime over the whole
  // word and 7 added per byte; all modulo 2^64 through unsigned wrap-around.
  std::uint64_t second = 0x84222325CBF29CE4ull;
  for (char c : text) {
    second = (second ^ static_cast<unsigned char>(c)) * 16777619ull + 7;
  }
  Uuid::Bytes bytes;
  for (int k = 0; k < 8; ++k) {
    bytes[k] = static_cast<std::uint8_t>(first >> (8 * k));
    bytes[8 + k] = static_cast<std::uint8_t>(second >> (8 * k));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

}  // namespace lumatel
