// The byte conversion of the float pixel pipelines (compositor, brush engine).
#pragma once

#include <cstdint>

namespace lumatel {

// A value in byte units, with the 0.5 of rounding already added, truncated and clamped to
// 0...255. A value that is not a number gives 0, so no NaN ever reaches the integer conversion.
// Two selects, which compile to maxss and minss: no branch on the value in the pixel loops.
inline std::uint8_t truncatedByte(float v) {
  const float low = v > 0.0f ? v : 0.0f;
  const float clamped = low < 255.0f ? low : 255.0f;
  return static_cast<std::uint8_t>(static_cast<int>(clamped));
}

// v = x × 255 + 0.5, truncated and clamped to 0...255.
inline std::uint8_t floatToByte(float x) { return truncatedByte(x * 255.0f + 0.5f); }

}  // namespace lumatel
