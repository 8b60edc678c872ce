/*
 * Checks that a mask's byte count agrees with its stated sides and puts the numbers in the error
 * text.
 */
#include "engine/tools/SelectionMask.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace lumatel {

void requireMaskLength(std::span<const std::uint8_t> mask, int width, int height,
                       std::string_view operation) {
  // Has to precede the casts below, which would turn a negative side into a huge unsigned number.
  if (width < 0 || height < 0) {
    throw std::invalid_argument(std::string(operation) + ": a mask of " + std::to_string(width) +
                                " x " + std::to_string(height) + " pixels has a negative side");
  }
  // Widened before multiplying: 50000 x 50000 is 2500000000, beyond a 32-bit int. A zero side
  // accepts only an empty mask.
  const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (mask.size() != expected) {
    throw std::invalid_argument(std::string(operation) + ": a mask of " +
                                std::to_string(mask.size()) + " bytes for " +
                                std::to_string(width) + " x " + std::to_string(height) +
                                " pixels (" + std::to_string(expected) + " expected)");
  }
}

}  // namespace lumatel
