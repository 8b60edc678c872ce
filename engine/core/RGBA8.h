// The four bytes of one premultiplied pixel: R, G, B, A.
#pragma once

#include <array>
#include <cstdint>

namespace lumatel {

using RGBA8 = std::array<std::uint8_t, 4>;

}  // namespace lumatel
