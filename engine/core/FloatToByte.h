// The byte conversion of the float pixel pipelines (compositor, brush engine).
#pragma once

#include <cstdint>

namespace lumatel {

// A value in byte units, with the 0.5 of rounding already added, truncated and clamped to
// 0...255. A value that is not a number gives 0, so no NaN ever reaches the integer conversion.
inline std::uint8_t truncatedByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(v));
}

// v = x × 255 + 0.5, truncated and clamped to 0...255.
inline std::uint8_t floatToByte(float x) { return truncatedByte(x * 255.0f + 0.5f); }

}  // namespace lumatel
