// The largest pixel blocks the engine makes, and the error for sizes beyond them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

// A side of at most 2^20 pixels and at most 2^30 pixels in all (4 GiB of RGBA), which holds
// the largest canvas a picture can have (30,000 x 30,000).
inline constexpr std::int64_t kMaxPixelSide = std::int64_t{1} << 20;
inline constexpr std::int64_t kMaxPixelCount = std::int64_t{1} << 30;

class PixelSizeError : public LumatelError {
 public:
  PixelSizeError(std::int64_t width, std::int64_t height)
      : LumatelError("A picture of " + std::to_string(width) + " × " + std::to_string(height) +
                     " pixels is too large.") {}
  explicit PixelSizeError(const std::string& message) : LumatelError(message) {}
};

// Throws PixelSizeError unless 0 <= width, height <= kMaxPixelSide and the area fits.
void checkPixelSize(std::int64_t width, std::int64_t height);

}  // namespace lumatel
