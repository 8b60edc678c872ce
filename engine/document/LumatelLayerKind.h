// What a layer of a layered picture is.
#pragma once

#include <array>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class LumatelLayerKind { pixel, adjustment, fill, text, shape, group };

template <>
struct EnumNames<LumatelLayerKind> {
  static constexpr std::array<std::string_view, 6> names{"pixel", "adjustment", "fill",
                                                         "text",  "shape",      "group"};
};

// "Pixel layer", "Adjustment layer", …, "Group".
std::string_view displayName(LumatelLayerKind kind);

// How a new layer mask starts.
enum class NewMask { revealAll, hideAll, revealSelection, hideSelection };

template <>
struct EnumNames<NewMask> {
  static constexpr std::array<std::string_view, 4> names{"revealAll", "hideAll", "revealSelection",
                                                         "hideSelection"};
};

}  // namespace lumatel
