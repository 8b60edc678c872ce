// Colour spaces and device colours of the drawing layer.
#pragma once

#include <cstdint>

namespace lumatel {

// The two colour spaces the engine draws in: sRGB for RGBA pixel memory and device grey
// for 8-bit masks.
enum class ColorSpace { sRGB, deviceGray };

// A colour with its components as given (straight alpha), in a colour space.
struct Color {
  ColorSpace space = ColorSpace::sRGB;
  double r = 0, g = 0, b = 0, a = 1;

  // A grey level in device grey: r, g and b all hold the level.
  static constexpr Color gray(double white, double alpha) {
    return Color{ColorSpace::deviceGray, white, white, white, alpha};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

// The bitmap layout of every RGBA pixel block: premultiplied alpha stored last in 32-bit
// big-endian order, so the bytes of a pixel are R, G, B, A in memory.
inline constexpr std::uint32_t kBitmapInfoPremultipliedLastBigEndian = 0x4001;

}  // namespace lumatel
