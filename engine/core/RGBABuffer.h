// A whole-image block of premultiplied RGBA8 pixels (R, G, B, A; rows top to bottom, no
// padding): the exchange form between tiled rasters, filters, drawing and file codecs.
// A buffer has identity: it is moved, never copied implicitly (copy() makes a new one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/PixelMemory.h"
#include "engine/core/RGBA8.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

namespace lumatel {

class RGBABuffer {
 public:
  // max(1, width) x max(1, height) transparent pixels. Throws PixelSizeError beyond the
  // engine's pixel limits.
  RGBABuffer(std::int64_t width, std::int64_t height);
  // A moved-from buffer is 0 x 0 with no bytes.
  RGBABuffer(RGBABuffer&& other) noexcept;
  RGBABuffer& operator=(RGBABuffer&& other) noexcept;
  RGBABuffer(const RGBABuffer&) = delete;
  RGBABuffer& operator=(const RGBABuffer&) = delete;

  // A buffer of the image's size with the image drawn into it (converted to sRGB and
  // premultiplied); nothing for a null image or when no context can be made.
  static std::optional<RGBABuffer> fromImage(const Image& image);

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t byteCount() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  }
  std::uint8_t* row(int y) { return data_.get() + static_cast<std::size_t>(y) * width_ * 4; }
  const std::uint8_t* row(int y) const {
    return data_.get() + static_cast<std::size_t>(y) * width_ * 4;
  }

  // The stored bytes of a pixel; (0, 0, 0, 0) outside the buffer.
  RGBA8 pixel(std::int64_t x, std::int64_t y) const;
  // Every pixel set to the colour's premultiplied bytes.
  void fill(const OmbrelColor& color);

  // An image over a copy of the bytes as they are now.
  std::optional<Image> makeCGImage() const;
  // A drawing context over the buffer's own bytes; it must not outlive the buffer.
  std::unique_ptr<BitmapContext> makeContext();

  RGBABuffer copy() const;
  // The pixels of the rectangle as a buffer of max(1, w) x max(1, h); its parts off this
  // buffer are transparent.
  RGBABuffer cropped(const IRect& rect) const;
  // FNV-1a over all bytes in memory order; the shape is not hashed.
  std::uint64_t fingerprint() const;

 private:
  int width_;
  int height_;
  PixelMemory data_;
};

// The premultiplied bytes of a straight colour: (c x a) x 255 rounded, halves away from zero.
RGBA8 premultipliedBytes(const OmbrelColor& color);

}  // namespace lumatel
