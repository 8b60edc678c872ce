// The canvas mask every selection builder makes and the selection tools refine: one byte per
// canvas pixel, row-major from the top row (byte y * width + x), 0 not selected, 255 fully
// selected, values between partly selected.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lumatel {

using SelectionMask = std::vector<std::uint8_t>;

// Throws std::invalid_argument, naming the operation, for a negative side or a mask that does
// not hold exactly width x height bytes. Every mask operation checks this before it reads.
void requireMaskLength(std::span<const std::uint8_t> mask, int width, int height,
                       std::string_view operation);

}  // namespace lumatel
