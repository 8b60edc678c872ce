#include "engine/core/Tile.h"

#include <bit>
#include <cstring>

namespace lumatel {

Tile::Tile() { std::memset(pixels_, 0, kTileBytes); }

Tile::Tile(const Tile& source) { std::memcpy(pixels_, source.pixels_, kTileBytes); }

Tile::~Tile() { delete encoding_.load(std::memory_order_acquire); }

bool Tile::keepEncoding(std::unique_ptr<const TileEncoding>& form) {
  if (!form || !frozen()) return false;
  const TileEncoding* none = nullptr;
  if (!encoding_.compare_exchange_strong(none, form.get(), std::memory_order_acq_rel)) {
    return false;
  }
  form.release();
  return true;
}

bool alphaIsZero(const std::uint8_t* rgba, std::size_t pixelCount) {
  static_assert(std::endian::native == std::endian::little,
                "alpha is read as the top byte of a pixel word");
  // Alpha bytes are the top byte of each little-endian 32-bit pixel; OR them together a
  // block at a time so the loop vectorises, and stop at the first block that has one.
  constexpr std::size_t kBlock = 256;
  std::size_t i = 0;
  for (; i + kBlock <= pixelCount; i += kBlock) {
    std::uint32_t any = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      std::uint32_t word;
      std::memcpy(&word, rgba + (i + k) * 4, 4);
      any |= word;
    }
    if (any & 0xFF000000u) return false;
  }
  for (; i < pixelCount; ++i) {
    if (rgba[i * 4 + 3] != 0) return false;
  }
  return true;
}

bool Tile::isEmpty() const { return alphaIsZero(pixels_, kTileBytes / 4); }

}  // namespace lumatel
