// Smart Fill: removes an object by rebuilding the pixels under a hole mask from patches of the
// rest of the picture, reproducibly for a seed.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/RGBABuffer.h"
#include "platform/foundation/LumatelError.h"

namespace lumatel {

// A hole mask or patch radius that Smart Fill cannot work with; nothing was changed.
class SmartFillInputError : public LumatelError {
 public:
  using LumatelError::LumatelError;
};

namespace SmartFill {

struct Report {
  std::int64_t filled = 0;      // hole pixels of the first (possibly reduced) level
  int scale = 1;                // the reduction factor of the first level (1 = full size)
  std::int64_t iterations = 0;  // passes of the priority fill (patches placed)

  friend bool operator==(const Report&, const Report&) = default;
};

// The largest patch radius accepted: patches of 129 x 129 pixels.
inline constexpr int kMaxPatchRadius = 64;

// Fills, in place, the pixels of `buffer` whose byte in `hole` (one byte per pixel, row-major)
// is 128 or more, from (2 * patchRadius + 1)-square patches of the pixels around the hole.
// Mask bytes 1 to 127 blend the result in without being part of the hole; pixels whose byte is
// 0 never change. The same picture, mask, radius and seed always give the same bytes, whatever
// the number of threads. Returns Report{0, 1, 0} without a change when there is no hole, and
// Report{0, scale, 0} without a change when no patch fits outside it. Throws
// SmartFillInputError, changing nothing, for a mask that does not have one byte per pixel or a
// radius outside 0...kMaxPatchRadius.
Report fill(RGBABuffer& buffer, std::span<const std::uint8_t> hole, int patchRadius,
            std::uint64_t seed);

// The reduction factor of the first level for a hole of that many pixels: the least s >= 1
// with holePixels div s^2 at most 40,000.
int workScale(std::int64_t holePixels);

}  // namespace SmartFill
}  // namespace lumatel
