// A one-channel pixel buffer of the vision layer: a soft mask (values 0 ... 1) or a label map
// over the whole picture at some resolution, rows from the top, bytesPerRow apart. The bytes
// are shared and never change once made, so reading them needs no lock; they may be missing,
// as for a buffer whose memory is unavailable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumatel {

enum class PixelBufferFormat : std::uint8_t {
  oneComponent8,        // a byte per pixel; a soft value is byte / 255
  oneComponent16Half,   // an IEEE 754 half float per pixel, in the machine's byte order
  oneComponent32Float,  // a single-precision float per pixel
  other,                // a layout the readers do not know
};

// The bytes of one pixel of the format; 0 for `other`.
std::size_t bytesPerPixel(PixelBufferFormat format);

class PixelBuffer {
 public:
  // A buffer whose bytes are missing.
  PixelBuffer(int width, int height, std::size_t bytesPerRow, PixelBufferFormat format);
  // A buffer over `byteCount` bytes from `bytes` (held, never written). Throws
  // std::invalid_argument for a negative side, rows narrower than width pixels, or fewer
  // than height x bytesPerRow bytes.
  PixelBuffer(int width, int height, std::size_t bytesPerRow, PixelBufferFormat format,
              std::shared_ptr<const std::uint8_t> bytes, std::size_t byteCount);
  // A buffer that owns `bytes`, with the same checks.
  static PixelBuffer withBytes(int width, int height, std::size_t bytesPerRow,
                               PixelBufferFormat format, std::vector<std::uint8_t> bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t bytesPerRow() const { return bytesPerRow_; }
  PixelBufferFormat format() const { return format_; }
  // The first byte of the top row; null when the bytes are missing.
  const std::uint8_t* baseAddress() const { return bytes_.get(); }
  const std::uint8_t* row(int y) const {
    return bytes_.get() + static_cast<std::size_t>(y) * bytesPerRow_;
  }

 private:
  int width_;
  int height_;
  std::size_t bytesPerRow_;
  PixelBufferFormat format_;
  std::shared_ptr<const std::uint8_t> bytes_;
};

}  // namespace lumatel
