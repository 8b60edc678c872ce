// Turning images into picture file bytes, and the two image preparations exports and
// previews need: shrinking, and laying over an opaque colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBABuffer.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/PictureEncoder.h"

namespace lumatel {

// Resolution, lossy quality and TIFF compression of a written file.
using ImageProperties = imageio::PictureProperties;

namespace ImageExport {

// A lossy quality as written: raised to at least 0.05 and lowered to at most 1.0 (not a
// number gives 0.05).
double clampedQuality(double quality);

// The file bytes of the image for a type identifier ("public.jpeg", "public.png",
// "public.tiff", "public.heic"); nothing for any other type or when writing fails. A lossy
// quality is written clamped as clampedQuality does.
std::optional<std::vector<std::uint8_t>> encode(const Image& image, std::string_view type,
                                                const ImageProperties& properties);

// PNG bytes recording `dpi` in both directions; nothing without an image.
std::optional<std::vector<std::uint8_t>> pngData(const std::optional<Image>& image, double dpi);

// The image shrunk so that its longer side is at most maxSide, sides truncated toward zero
// (at least 1), by area averaging; the image itself when it already fits. Never enlarges.
Image scaled(const Image& image, int maxSide);

// An image over the buffer's own pixels, which it keeps alive: nothing is copied.
std::optional<Image> sharedImage(RGBABuffer&& buffer);

// The picture laid over an opaque fill of the colour's red, green and blue (its alpha is not
// used): each pixel is the premultiplied colour plus the fill times one minus the alpha.
std::optional<Image> onBackground(const RGBABuffer& buffer, const OmbrelColor& color);
// The same laid over in the buffer's own pixels, which the image then shares.
std::optional<Image> onBackground(RGBABuffer&& buffer, const OmbrelColor& color);

}  // namespace ImageExport
}  // namespace lumatel
