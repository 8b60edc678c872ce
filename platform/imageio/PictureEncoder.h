// Encoding an image as a JPEG, PNG, TIFF or HEIC file with resolution and quality.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/graphics/Image.h"

namespace lumatel::imageio {

// The properties a picture file is written with; an absent one takes the writer's default.
struct PictureProperties {
  std::optional<double> dpiWidth;  // 72 when absent
  std::optional<double> dpiHeight;
  std::optional<double> lossyCompressionQuality;  // 0...1, JPEG and HEIC only
  std::optional<int> tiffCompression;             // 1 none (the default), 5 LZW
  friend bool operator==(const PictureProperties&, const PictureProperties&) = default;
};

// The type identifiers of the formats written.
inline constexpr std::string_view kJpegType = "public.jpeg";
inline constexpr std::string_view kPngType = "public.png";
inline constexpr std::string_view kTiffType = "public.tiff";
inline constexpr std::string_view kHeicType = "public.heic";

// The file bytes of the image in the format of the type identifier; nothing for another type,
// a null image, a TIFF compression other than none or LZW, or when the writer fails. The
// image is written in sRGB; a fully opaque image is written without an alpha channel.
std::optional<std::vector<std::uint8_t>> encodePicture(const Image& image,
                                                       std::string_view typeIdentifier,
                                                       const PictureProperties& properties);

}  // namespace lumatel::imageio
