// How a layer's pixels combine with what lies below: the 19 blend modes in menu order, with
// their identifiers (the stored form), menu names and four-character PSD keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class BlendMode : std::uint8_t {
  normal,
  multiply,
  screen,
  overlay,
  darken,
  lighten,
  colorDodge,
  colorBurn,
  hardLight,
  softLight,
  difference,
  exclusion,
  add,
  subtract,
  linearBurn,
  hue,
  saturation,
  color,
  luminosity,
};

template <>
struct EnumNames<BlendMode> {
  static constexpr std::array<std::string_view, 19> names{
      "normal",     "multiply",  "screen",     "overlay",    "darken",    "lighten", "colorDodge",
      "colorBurn",  "hardLight", "softLight",  "difference", "exclusion", "add",     "subtract",
      "linearBurn", "hue",       "saturation", "color",      "luminosity"};
};

// The menu name, for example "Add (Linear Dodge)".
std::string_view displayName(BlendMode mode);
// The PSD key; five of them end in a blank ("mul ", "div ", "hue ", "sat ", "lum ").
std::string_view psdKey(BlendMode mode);
// The mode whose PSD key is exactly the text (no trimming, case-sensitive); normal otherwise.
BlendMode blendModeFromPSD(std::string_view key);
// True for the modes computed channel by channel (normal ... linearBurn), false for hue,
// saturation, color and luminosity.
constexpr bool isSeparable(BlendMode mode) { return mode < BlendMode::hue; }

}  // namespace lumatel
