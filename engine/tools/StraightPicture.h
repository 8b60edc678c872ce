// A picture's pixels un-premultiplied once (straight colour, alpha kept), for tools that test
// many seeds against one picture: quick selection calls the magic wand for each of its seeds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/PixelMemory.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel {

class StraightPicture {
 public:
  // Every pixel's colour un-premultiplied as straightColor() does, rows in parallel.
  explicit StraightPicture(const RGBABuffer& picture);

  int width() const { return width_; }
  int height() const { return height_; }
  // Four bytes a pixel, r, g, b, a, rows of exactly width x 4 bytes.
  const std::uint8_t* data() const { return pixels_.get(); }
  const std::uint8_t* row(int y) const {
    return pixels_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
  }

 private:
  int width_;
  int height_;
  PixelMemory pixels_;
};

}  // namespace lumatel
