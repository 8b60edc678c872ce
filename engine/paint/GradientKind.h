// The shapes of a two-colour gradient: along the direction, around the start point, or along
// the direction mirrored at the start point.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class GradientKind : std::uint8_t { linear, radial, reflected };

template <>
struct EnumNames<GradientKind> {
  static constexpr std::array<std::string_view, 3> names{"linear", "radial", "reflected"};
};

}  // namespace lumatel
