/*
 * Owns a block of premultiplied pixels and provides drawing, cropping, copying and hashing over
 * it. Construction fixes the size and zeroes the bytes, so operations that fill only part of a new
 * buffer leave the rest transparent. Images and contexts are made over the same tightly packed
 * rows of width x 4 bytes.
 */
#include "engine/core/RGBABuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"

namespace lumatel {

RGBABuffer::RGBABuffer(std::int64_t width, std::int64_t height) {
  const std::int64_t w = std::max<std::int64_t>(1, width);
  const std::int64_t h = std::max<std::int64_t>(1, height);
  // Checked while still 64-bit, so the narrowing to int below cannot lose anything. Sizes of 0 or
  // less were already raised to 1 and do not throw.
  checkPixelSize(w, h);
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  data_ = allocateZeroedPixels(byteCount());
}

RGBABuffer::RGBABuffer(RGBABuffer&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      data_(std::move(other.data_)) {}

RGBABuffer& RGBABuffer::operator=(RGBABuffer&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  data_ = std::move(other.data_);
  return *this;
}

std::optional<RGBABuffer> RGBABuffer::fromImage(const Image& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  RGBABuffer buffer(image.width(), image.height());
  auto context = buffer.makeContext();
  if (!context) return std::nullopt;
  context->drawImage(image, RectF(0, 0, buffer.width(), buffer.height()));
  // The context draws into this buffer's bytes, so it is ended before the buffer is handed over.
  context.reset();
  return buffer;
}

RGBA8 RGBABuffer::pixel(std::int64_t x, std::int64_t y) const {
  // Tested before the casts below, which would turn negative coordinates into huge offsets.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::uint8_t* p =
      data_.get() + (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

RGBA8 premultipliedBytes(const OmbrelColor& color) {
  // For (1, 0.5, 0) at alpha 0.5 the products are 127.5, 63.75, 0 and 127.5, stored as (128, 64,
  // 0, 128).
  return {roundedByte((color.r * color.a) * 255.0), roundedByte((color.g * color.a) * 255.0),
          roundedByte((color.b * color.a) * 255.0), roundedByte(color.a * 255.0)};
}

void RGBABuffer::fill(const OmbrelColor& color) {
  const RGBA8 bytes = premultipliedBytes(color);
  std::uint32_t word;
  // Copying the bytes into the word keeps R, G, B, A in memory order whatever the machine's byte
  // order.
  std::memcpy(&word, bytes.data(), 4);
  auto* words = reinterpret_cast<std::uint32_t*>(data_.get());
  std::fill_n(words, static_cast<std::size_t>(width_) * height_, word);
}

std::optional<Image> RGBABuffer::makeCGImage() const {
  return Image::fromRGBA8Premultiplied(data_.get(), width_, height_,
                                       static_cast<std::size_t>(width_) * 4);
}

std::unique_ptr<BitmapContext> RGBABuffer::makeContext() {
  return BitmapContext::create(data_.get(), width_, height_, static_cast<std::size_t>(width_) * 4,
                               BitmapFormat::rgba8Premultiplied);
}

RGBABuffer RGBABuffer::copy() const {
  RGBABuffer out(width_, height_);
  std::memcpy(out.data(), data_.get(), byteCount());
  return out;
}

RGBABuffer RGBABuffer::cropped(const IRect& rect) const {
  RGBABuffer out(rect.w, rect.h);
  // Clipping to this buffer keeps both source and target offsets in range. Cropping a 10 x 10
  // buffer to (-2, 3, 5, 4) leaves (0, 3, 3, 4), so source row 3 lands in output row 0 from pixel
  // 2, 12 bytes a row.
  const IRect inside = IRect{0, 0, width_, height_}.intersection(rect);
  if (inside.isEmpty()) return out;
  const std::size_t rowBytes = static_cast<std::size_t>(inside.w) * 4;
  for (std::int64_t y = inside.y; y < inside.maxY(); ++y) {
    std::memcpy(out.row(static_cast<int>(y - rect.y)) + (inside.x - rect.x) * 4,
                row(static_cast<int>(y)) + inside.x * 4, rowBytes);
  }
  return out;
}

std::uint64_t RGBABuffer::fingerprint() const {
  // Equal bytes in a different shape collide: a 2 x 1 and a 1 x 2 buffer can match, so compare
  // sizes as well.
  return OmbrelEngine::fnv(data_.get(), byteCount());
}

}  // namespace lumatel
