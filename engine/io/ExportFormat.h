// The file formats the sibling document exports to. The identifier of a case is its stored
// form and its id.
#pragma once

#include <array>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class ExportFormat { png, jpeg, tiff, psdLayered, psdFlat };

template <>
struct EnumNames<ExportFormat> {
  static constexpr std::array<std::string_view, 5> names{"png", "jpeg", "tiff", "psdLayered",
                                                         "psdFlat"};
};

// "PNG (keeps transparency)", "JPEG (photos, smallest)", ...
std::string_view displayName(ExportFormat format);
// "png", "jpg", "tiff", "psd", "psd".
std::string_view fileExtension(ExportFormat format);

}  // namespace lumatel
