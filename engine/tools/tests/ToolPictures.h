// Small pictures and masks that the tools' tests build their cases from.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel::testing {

using Painter = std::function<RGBA8(int x, int y)>;

// A picture whose pixel (x, y) holds the bytes paint(x, y).
inline RGBABuffer picture(int width, int height, const Painter& paint) {
  RGBABuffer buffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::memcpy(buffer.row(y) + x * 4, paint(x, y).data(), 4);
  }
  return buffer;
}

// The rectangle [x0, x0 + w) x [y0, y0 + h) of a canvas mask at `value`, everything else 0.
inline std::vector<std::uint8_t> rectangleMask(int width, int height, int x0, int y0, int w, int h,
                                               std::uint8_t value = 255) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, 0);
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) mask[static_cast<std::size_t>(y) * width + x] = value;
  }
  return mask;
}

}  // namespace lumatel::testing
