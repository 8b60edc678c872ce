// Zeroed memory for pixel blocks. Large blocks are mapped straight from the system and asked
// for huge pages, so a new whole-picture buffer costs a few page faults instead of tens of
// thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumatel {

struct PixelMemoryRelease {
  std::size_t mappedBytes = 0;  // 0 for blocks from the heap
  void operator()(std::uint8_t* bytes) const noexcept;
};

using PixelMemory = std::unique_ptr<std::uint8_t[], PixelMemoryRelease>;

// `bytes` zero bytes; throws std::bad_alloc when the system has none to give.
PixelMemory allocateZeroedPixels(std::size_t bytes);

}  // namespace lumatel
