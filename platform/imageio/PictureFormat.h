// The picture formats this layer reads, told apart by their first bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumatel::imageio {

enum class PictureFormat { jpeg, png, tiff, gif, bmp, heif };

// The format whose signature opens the bytes; nothing for any other data. HEIF is any file
// with a brand libheif can decode (HEIC, and AVIF where its decoder is present).
std::optional<PictureFormat> detectPictureFormat(std::span<const std::uint8_t> bytes);

}  // namespace lumatel::imageio
