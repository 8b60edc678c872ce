/*
 * Copies a form held in memory into the caller's buffer, refusing when bytes() does not hold
 * exactly size() bytes or the buffer is shorter.
 */
#include "engine/core/TileEncoding.h"

#include <algorithm>

namespace lumatel {

bool TileEncoding::read(std::span<std::uint8_t> out) const {
  const std::span<const std::uint8_t> held = bytes();
  if (held.size() != size_ || out.size() < size_) return false;
  std::copy(held.begin(), held.end(), out.begin());
  return true;
}

}  // namespace lumatel
