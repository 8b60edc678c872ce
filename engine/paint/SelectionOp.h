// How a newly drawn shape combines with the current selection.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class SelectionOp : std::uint8_t {
  replace,    // the new shape replaces it
  add,        // union: the larger coverage of the two
  subtract,   // the new shape is cut away from it
  intersect,  // only the overlap remains
};

template <>
struct EnumNames<SelectionOp> {
  static constexpr std::array<std::string_view, 4> names{"replace", "add", "subtract", "intersect"};
};

}  // namespace lumatel
