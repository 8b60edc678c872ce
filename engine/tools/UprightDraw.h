// Drawing an image upright into a rectangle of a context's user space when only part of the
// memory can show it: only the window of the image whose pixels reach that part is drawn, so
// the cost follows the area drawn, not the size of the image.
#pragma once

#include "engine/core/IRect.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

namespace lumatel {

// Draws the image with its first row at the top of `rect` (user space taken as y downward, as
// translating by (minX, maxY) and scaling by (1, -1) before drawing into (0, 0, w, h) does),
// restricted to the image pixels that can land in `reach`, a rectangle of memory pixels. Inside
// `reach` the result is that of drawing the whole image, up to rounding; a current transform
// that cannot be inverted draws nothing.
void drawUprightWindow(BitmapContext& context, const Image& image, const RectF& rect,
                       const IRect& reach);

}  // namespace lumatel
