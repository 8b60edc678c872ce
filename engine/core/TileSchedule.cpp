/*
 * Lends each thread one tile-sized scratch block, allocated on its first call and handed out again
 * uncleared.
 */
#include "engine/core/TileSchedule.h"

#include <memory>

namespace lumatel::tileschedule {

std::uint8_t* threadBlock() {
  thread_local std::unique_ptr<std::uint8_t[]> block;
  if (!block) block = std::make_unique_for_overwrite<std::uint8_t[]>(kTileBytes);
  return block.get();
}

}  // namespace lumatel::tileschedule
