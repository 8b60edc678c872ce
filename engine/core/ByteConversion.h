// Conversions between 0...1 components and bytes.
#pragma once

#include <cmath>
#include <cstdint>

namespace lumatel {

// A 0...1 value times 255, rounded to nearest with halves away from zero. Values outside
// 0...1 (only stored data can hold them) are clamped first; NaN counts as 0.
inline std::uint8_t roundedByte(double scaledBy255) {
  if (!(scaledBy255 > 0)) return 0;
  if (scaledBy255 >= 255) return 255;
  return static_cast<std::uint8_t>(std::round(scaledBy255));
}

inline std::uint8_t unitToByte(double value) { return roundedByte(value * 255.0); }

// A value clamped to 0...1; NaN becomes 0.
inline double clampUnit(double value) {
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}

}  // namespace lumatel
