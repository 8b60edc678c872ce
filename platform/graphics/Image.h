// An immutable picture handle: the pixels are shared by every copy of the handle and never
// change. Images made here are sRGB, 8 bits per component; decoded pictures may carry another
// layout or colour space until they are drawn into a bitmap context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace lumatel {

class Image {
 public:
  // A null image (no pixels).
  Image() = default;

  // An image over a copy of premultiplied RGBA8 rows (R, G, B, A in memory) in sRGB.
  // Nothing when a side is below 1 or the pixels cannot be allocated.
  static std::optional<Image> fromRGBA8Premultiplied(const std::uint8_t* data, int width,
                                                     int height, std::size_t bytesPerRow);
  // An image over premultiplied RGBA8 rows that stay where they are, without a copy: `owner`
  // keeps them alive, unchanged, for as long as any copy of the handle lives. Nothing when a side
  // is below 1.
  static std::optional<Image> overRGBA8Premultiplied(const std::uint8_t* data, int width,
                                                     int height, std::size_t bytesPerRow,
                                                     std::shared_ptr<const void> owner);
  // An image over a copy of 8-bit grey rows.
  static std::optional<Image> fromGray8(const std::uint8_t* data, int width, int height,
                                        std::size_t bytesPerRow);

  bool isNull() const { return impl_ == nullptr; }
  int width() const;
  int height() const;
  bool isGray() const;

  struct Impl;
  explicit Image(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  const std::shared_ptr<const Impl>& impl() const { return impl_; }

 private:
  std::shared_ptr<const Impl> impl_;
};

}  // namespace lumatel
