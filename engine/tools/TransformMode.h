// How an open transform moves a layer: an affine free transform, four free corners, or a
// 4 x 4 warp net.
#pragma once

#include <array>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class TransformMode { free, perspective, warp };

template <>
struct EnumNames<TransformMode> {
  static constexpr std::array<std::string_view, 3> names{"free", "perspective", "warp"};
};

}  // namespace lumatel
