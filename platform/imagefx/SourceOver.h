// Premultiplied source-over compositing: one image laid over another.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/imagefx/FxImage.h"

namespace lumatel {

namespace fx {

// One pixel of the source over one of the backdrop: each channel s + d (255 - source alpha) /
// 255, rounded to nearest (an integer division that never ties, as 255 is odd).
inline void sourceOverPixel(const std::uint8_t* source, const std::uint8_t* backdrop,
                            std::uint8_t* out) {
  const unsigned keep = 255u - source[3];
  for (int c = 0; c < 4; ++c) {
    out[c] =
        static_cast<std::uint8_t>(std::min(255u, source[c] + (backdrop[c] * keep + 127u) / 255u));
  }
}

}  // namespace fx

// The source composited over the backdrop, covering the smallest rectangle that holds both
// extents (a clamped image counts as the raster it extends) and transparent outside it. Both
// must be colour images: anything else throws FxFilterError.
FxImage sourceOver(const FxImage& source, const FxImage& backdrop);

}  // namespace lumatel
