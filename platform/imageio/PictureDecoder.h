// Decoding picture files into premultiplied sRGB RGBA8 pixels: JPEG, PNG, TIFF, GIF and BMP
// through Qt's readers, HEIF through libheif.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace lumatel::imageio {

// Memory for a decoded picture, asked for once its upright size is known: the first byte of
// `height` rows of 4 × `width` bytes each, or nullptr to give up.
using PictureMemory = std::function<std::uint8_t*(int width, int height)>;

enum class DecodeStatus { decoded, unreadable, tooLarge };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::unreadable;
  std::optional<double> dpi;  // the horizontal resolution the file records, if any
};

// Decodes the first picture of a file (an animation's first frame, a multi-page file's first
// page, a HEIF file's primary image), turned upright by its stored orientation. Pictures with
// a colour profile are converted to sRGB before their alpha is premultiplied. A picture wider
// or taller than `maxSide` pixels is refused from its header, before any pixels are decoded;
// a damaged or cut-short file is unreadable, never a partial picture, and so is one whose
// data is too short for the size it declares (refused before that size is allocated) or
// about which the image library warns that data was lost.
DecodeResult decodePicture(std::span<const std::uint8_t> bytes, int maxSide,
                           const PictureMemory& memory);

}  // namespace lumatel::imageio
