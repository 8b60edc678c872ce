// The flat picture formats a document exports to, with what each of them can hold.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

// In the order of the format picker. The identifier of a case is its stored form.
enum class PhotoExportFormat { jpeg, png, tiff, heic };

template <>
struct EnumNames<PhotoExportFormat> {
  static constexpr std::array<std::string_view, 4> names{"jpeg", "png", "tiff", "heic"};
};

// "JPEG", "PNG", "TIFF", "HEIC".
std::string_view displayName(PhotoExportFormat format);
// "jpg", "png", "tiff", "heic".
std::string_view fileExtension(PhotoExportFormat format);
// The type identifier the picture encoder writes the format for.
std::string_view uti(PhotoExportFormat format);
// JPEG and HEIC take a lossy quality.
bool hasQuality(PhotoExportFormat format);
// All but JPEG keep transparent areas transparent.
bool keepsTransparency(PhotoExportFormat format);
// The longest side the format's writer takes: 65,500 for JPEG (the JPEG library's limit, a
// little below the format's 16-bit field); for the others the engine's own pixel limit holds
// first.
std::int64_t maxSide(PhotoExportFormat format);

}  // namespace lumatel
