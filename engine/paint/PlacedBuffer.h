// A standalone block of premultiplied pixels with the canvas rectangle it stands for: a rendered
// shape with its box, or copied pixels with the area they came from.
#pragma once

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel {

struct PlacedBuffer {
  RGBABuffer buffer;
  IRect rect;  // of the buffer's size
};

}  // namespace lumatel
