// One 256 x 256 block of premultiplied RGBA8 pixels (262,144 bytes) with a frozen flag.
// A frozen tile may be shared by layers, history states and snapshots and is never written
// again: a writer puts a fresh unfrozen copy into its raster first. Since its pixels never change
// again, a frozen tile may keep the encoded form a file stores it as.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/TileEncoding.h"

namespace lumatel {

inline constexpr int kTileSize = 256;
inline constexpr int kTileShift = 8;
inline constexpr std::size_t kTileBytes = 262'144;
inline constexpr std::size_t kTileRowBytes = kTileSize * 4;

class Tile {
 public:
  // 262,144 zero bytes, not frozen.
  Tile();
  // A copy of the other tile's bytes, not frozen whatever the source's flag, without its encoded
  // form.
  explicit Tile(const Tile& source);
  ~Tile();
  // A tile whose bytes are left as the allocator gave them, for writers that set every byte.
  struct Uninitialized {};
  explicit Tile(Uninitialized) {}
  Tile& operator=(const Tile&) = delete;

  std::uint8_t* pixels() { return pixels_; }
  const std::uint8_t* pixels() const { return pixels_; }
  std::uint8_t* row(int ty) { return pixels_ + static_cast<std::size_t>(ty) * kTileRowBytes; }
  const std::uint8_t* row(int ty) const {
    return pixels_ + static_cast<std::size_t>(ty) * kTileRowBytes;
  }

  bool frozen() const { return frozen_.load(std::memory_order_acquire); }
  // Freezing is for life: nothing clears the flag.
  void freeze() { frozen_.store(true, std::memory_order_release); }

  // True when every alpha byte is 0; colour bytes are not looked at.
  bool isEmpty() const;

  // The encoded form kept with the tile, or null. It stays until the tile goes.
  const TileEncoding* encoding() const { return encoding_.load(std::memory_order_acquire); }
  // Keeps the form when the tile is frozen and keeps none yet, and says whether it did; several
  // writers may offer one at once, and the first wins. The caller vouches that the form holds
  // exactly these pixels.
  bool keepEncoding(std::unique_ptr<const TileEncoding>& form);

 private:
  alignas(64) std::uint8_t pixels_[kTileBytes];
  std::atomic<bool> frozen_{false};
  std::atomic<const TileEncoding*> encoding_{nullptr};
};

using TilePtr = std::shared_ptr<Tile>;

// True when no alpha byte among `pixelCount` RGBA pixels is non-zero.
bool alphaIsZero(const std::uint8_t* rgba, std::size_t pixelCount);

}  // namespace lumatel
