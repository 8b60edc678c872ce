// What a picture decoder reports of a file before decoding a pixel: the type of picture it
// holds and the pixel size its header declares. Both read only within the given bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {

// kJpegType, kPngType, kTiffType or kHeicType when the bytes open with that format's
// signature (for HEIC, a HEIF brand of HEVC-coded pictures); nothing for any other data,
// GIF, BMP and AVIF included.
std::optional<std::string_view> typeIdentifier(std::span<const std::uint8_t> bytes);

// The width and height the picture's header declares, read without decoding: the header walk
// of the structure checks, or libheif's reading of the boxes for HEIF. 0 x 0 when the bytes
// hold no picture, end before the size, or declare a side of 0 or beyond 2^31 - 1.
DeclaredSize pixelSize(std::span<const std::uint8_t> bytes);

}  // namespace lumatel::imageio
