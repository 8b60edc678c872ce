/*
 * Hands out zeroed blocks from one of two sources, the heap or a direct mapping, chosen by size.
 * The deleter travelling with each pointer records which one it was, so the block is returned the
 * right way.
 */
#include "engine/core/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace lumatel {
namespace {

constexpr std::size_t kMapThreshold = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void PixelMemoryRelease::operator()(std::uint8_t* bytes) const noexcept {
  if (bytes == nullptr) return;
  if (mappedBytes != 0) {
    munmap(bytes, mappedBytes);
  } else {
    std::free(bytes);
  }
}

PixelMemory allocateZeroedPixels(std::size_t bytes) {
  if (bytes >= kMapThreshold) {
    // Rounds up to whole 2 MiB pages: 5 MiB maps 6 MiB. The deleter must keep this rounded length
    // for munmap.
    const std::size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    madvise(memory, mapped, MADV_HUGEPAGE);  // advice only: without huge pages it still works
    return PixelMemory(static_cast<std::uint8_t*>(memory), PixelMemoryRelease{mapped});
  }
  // Asking calloc for 0 bytes may return null, which would look like a failure here.
  auto* memory = static_cast<std::uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
  if (memory == nullptr) throw std::bad_alloc();
  return PixelMemory(memory, PixelMemoryRelease{0});
}

}  // namespace lumatel
