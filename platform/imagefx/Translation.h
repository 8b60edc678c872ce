// Moving an image across the plane: whole pixels exactly, fractions of a pixel by blending
// neighbouring pixels.
#pragma once

#include "platform/imagefx/FxImage.h"

namespace lumatel {

// Offsets are held to this many pixels either way, farther than any picture reaches.
inline constexpr double kMaxTranslation = 1 << 30;

// The image moved by (dx, dy) on the plane (y counting up). An offset within 1e-9 of a whole
// number counts as whole (so that a cosine of 90 degrees moves nothing): along such an axis the
// pixels keep their bytes and nothing is copied. A fractional offset blends the two pixels the
// sample falls between (bilinear, with the same weights for every pixel), and the extent grows
// by one pixel along that axis. Pixels outside follow the image's edge rule, so a clamped image
// stays clamped. NaN counts as 0.
FxImage translated(const FxImage& image, double dx, double dy);

}  // namespace lumatel
