// Pictures halved by averaging, for drawing a picture much smaller than it is: a bilinear
// sample of the full picture would skip most of its pixels.
#pragma once

#include "engine/core/RGBABuffer.h"

namespace lumatel {

// Each pixel the average of a 2 x 2 block (of the pixels there are, at an odd edge), rounded;
// ceil(width / 2) x ceil(height / 2) pixels. Rows in parallel.
RGBABuffer halved(const RGBABuffer& picture);

}  // namespace lumatel
