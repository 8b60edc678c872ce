// Opening picture files (JPEG, PNG, TIFF, GIF, BMP, HEIC, and PSD files as their merged
// picture) as premultiplied sRGB pixels with their resolution.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/RGBABuffer.h"

namespace lumatel {

struct ImportedPicture {
  RGBABuffer buffer;
  double dpi = 72;
};

namespace ImageImport {

// The largest side, in pixels, of a picture that opens.
inline constexpr int maxSide = 30000;

// The first picture of the file (first frame, first page), upright by its stored orientation
// and converted to sRGB, with its horizontal resolution: 72 when the file records none or one
// that is not above 0. Nothing when the bytes are no readable picture, are damaged or cut
// short, or hold a picture over maxSide on a side.
std::optional<ImportedPicture> decode(std::span<const std::uint8_t> data);

// The same picture, or the error to show: ExportError::tooLarge for a picture over maxSide on
// a side (known from its header, before anything is decoded), ExportError::cannotRead for
// everything else that does not open.
ImportedPicture decodeOrThrow(std::span<const std::uint8_t> data);

}  // namespace ImageImport
}  // namespace lumatel
