// HEIF decoding and HEVC-coded HEIC encoding through libheif, used only inside this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/imageio/PictureDecoder.h"

namespace lumatel::imageio {

DecodeResult decodeHeif(std::span<const std::uint8_t> bytes, int maxSide,
                        const PictureMemory& memory);

// Straight-alpha sRGB RGBA8 rows to encode; the alpha is left out when `opaque`.
struct StraightPixels {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::size_t bytesPerRow = 0;
  bool opaque = false;
};

// The HEIC file of the pixels at a quality of 0...100, recording the resolution in an EXIF
// block; nothing when libheif has no HEVC encoder or encoding fails.
std::optional<std::vector<std::uint8_t>> encodeHeif(const StraightPixels& pixels, int quality,
                                                    double dpiX, double dpiY);

}  // namespace lumatel::imageio
