// The 13 kinds of adjustment layer in menu order, with their identifiers (the stored form),
// display names and symbol names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class AdjustmentType : std::uint8_t {
  levels,
  curves,
  hueSaturation,
  colorBalance,
  vibrance,
  blackWhite,
  photoFilter,
  gradientMap,
  posterize,
  threshold,
  brightnessContrast,
  exposure,
  invert,
};

template <>
struct EnumNames<AdjustmentType> {
  static constexpr std::array<std::string_view, 13> names{
      "levels",    "curves",     "hueSaturation",      "colorBalance",
      "vibrance",  "blackWhite", "photoFilter",        "gradientMap",
      "posterize", "threshold",  "brightnessContrast", "exposure",
      "invert"};
};

// The name in menus and of new layers, for example "Hue/Saturation".
std::string_view displayName(AdjustmentType type);
// The symbol image name of the kind's menu and panel icon, for example "sun.max.fill".
std::string_view symbol(AdjustmentType type);

}  // namespace lumatel
