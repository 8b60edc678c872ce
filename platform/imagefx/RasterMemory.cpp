#include "platform/imagefx/RasterMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace lumatel::fx {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A filter run makes and drops a few picture-sized rasters; keeping that many spares the
// system zeroing fresh pages for each run, and bounds what stays held.
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kKeptBytes = std::size_t{512} << 20;

class KeptBlocks {
 public:
  ~KeptBlocks() {
    for (const Block& block : blocks_) std::free(block.memory);
  }

  std::uint8_t* take(std::size_t capacity) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(blocks_.begin(), blocks_.end(),
                                    [&](const Block& b) { return b.capacity == capacity; });
    if (found == blocks_.end()) return nullptr;
    std::uint8_t* memory = found->memory;
    bytes_ -= capacity;
    blocks_.erase(found);
    return memory;
  }

  bool keep(std::uint8_t* memory, std::size_t capacity) {
    const std::lock_guard lock(mutex_);
    if (blocks_.size() >= kKeptBlocks || bytes_ + capacity > kKeptBytes) return false;
    blocks_.push_back({memory, capacity});
    bytes_ += capacity;
    return true;
  }

 private:
  struct Block {
    std::uint8_t* memory;
    std::size_t capacity;
  };
  std::mutex mutex_;
  std::vector<Block> blocks_;
  std::size_t bytes_ = 0;
};

KeptBlocks& keptBlocks() {
  static KeptBlocks blocks;
  return blocks;
}

}  // namespace

std::uint8_t* acquireRasterMemory(std::size_t bytes, std::size_t& capacity) {
  if (bytes < 2 * kHugePage) {
    capacity = std::max<std::size_t>(bytes, 1);
    auto* memory = static_cast<std::uint8_t*>(std::malloc(capacity));
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  capacity = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (std::uint8_t* kept = keptBlocks().take(capacity)) return kept;
  auto* memory = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, capacity));
  if (memory == nullptr) throw std::bad_alloc();
  // A fresh picture then costs a few dozen page faults instead of tens of thousands.
  madvise(memory, capacity, MADV_HUGEPAGE);  // advice only: without huge pages it still works
  return memory;
}

void releaseRasterMemory(std::uint8_t* memory, std::size_t capacity) noexcept {
  if (memory == nullptr) return;
  if (capacity >= 2 * kHugePage && keptBlocks().keep(memory, capacity)) return;
  std::free(memory);
}

}  // namespace lumatel::fx
