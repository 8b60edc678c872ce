// What a brush does to the pixels under it: paint, erase, smudge or blur.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class BrushKind : std::uint8_t { paint, erase, smudge, blur };

template <>
struct EnumNames<BrushKind> {
  static constexpr std::array<std::string_view, 4> names{"paint", "erase", "smudge", "blur"};
};

// The name shown in menus, for example "Smudge".
constexpr std::string_view displayName(BrushKind kind) {
  constexpr std::array<std::string_view, 4> names{"Paint", "Erase", "Smudge", "Blur"};
  return names[static_cast<std::size_t>(kind)];
}

}  // namespace lumatel
