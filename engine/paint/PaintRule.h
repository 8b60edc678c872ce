// Painting one premultiplied pixel with a straight colour at a strength k in 0 ... 1, as fills
// and gradients do: source over, or on an alpha-locked layer a move toward the colour at the
// pixel's own alpha, which keeps every alpha and leaves transparent pixels alone.
#pragma once

#include <cstdint>

#include "engine/core/FloatToByte.h"

namespace lumatel {

template <bool AlphaLocked>
inline void applyPaint(std::uint8_t* pixel, const float color[3], float k) {
  const float da = pixel[3] / 255.0f;
  if constexpr (AlphaLocked) {
    if (da == 0.0f) return;
    for (int c = 0; c < 3; ++c) {
      const float v = pixel[c] / 255.0f;
      pixel[c] = floatToByte((da * color[c] - v) * k + v);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      pixel[c] = floatToByte(pixel[c] / 255.0f * (1.0f - k) + k * color[c]);
    }
    pixel[3] = floatToByte(k + (1.0f - k) * da);
  }
}

}  // namespace lumatel
