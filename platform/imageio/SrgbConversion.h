// Conversions of Qt images into the engine's pixel form, used only inside this layer.
#pragma once

#include <QImage>

#include "platform/imageio/PictureDecoder.h"

namespace lumatel::imageio {

// The image in sRGB: converted (with straight alpha) when it carries another valid colour
// space, unchanged otherwise. A null image when the conversion fails.
QImage inSrgb(QImage image);

// Writes the image, converted to sRGB, as premultiplied RGBA8 into the memory `memory` gives
// for its size. False when the conversion fails or no memory is given.
bool deliverPremultipliedSrgb(QImage image, const PictureMemory& memory);

}  // namespace lumatel::imageio
