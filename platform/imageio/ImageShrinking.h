// Shrinking whole pictures for previews and thumbnails.
#pragma once

#include <optional>

#include "platform/graphics/Image.h"

namespace lumatel::imageio {

// The image resampled to width × height by area averaging (each result pixel is the mean of
// the premultiplied source pixels it covers), as a premultiplied sRGB RGBA8 image. Meant for
// sizes no larger than the image; nothing for a null image or a size below 1.
std::optional<Image> shrinkImage(const Image& image, int width, int height);

}  // namespace lumatel::imageio
