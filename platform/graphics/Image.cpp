/*
 * Wraps pixel memory in QImage-backed images, either by copying the rows or by pointing at the
 * caller's memory and holding its owner. The factories refuse null data and sizes below 1, and tag
 * their pixels as sRGB. The two conversions at the end pass QImages in and out for the drawing
 * code, with an empty Image and a null QImage standing for each other.
 */
#include "platform/graphics/Image.h"

#include <QColorSpace>
#include <cstring>

#include "platform/graphics/ImageImpl.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

std::optional<Image> imageOverCopy(const std::uint8_t* data, int width, int height,
                                   std::size_t bytesPerRow, QImage::Format format,
                                   std::size_t bytesPerPixel) {
  if (data == nullptr || width < 1 || height < 1) return std::nullopt;
  QImage image(width, height, format);
  if (image.isNull()) return std::nullopt;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  for (int y = 0; y < height; ++y) {
    // Rows are copied one at a time because the strides can differ: QImage pads each row to 4
    // bytes, so a grey row 5 pixels wide takes 8. Only the pixel bytes are read, so the last
    // source row needs no padding.
    std::memcpy(image.scanLine(y), data + static_cast<std::size_t>(y) * bytesPerRow, rowBytes);
  }
  image.setColorSpace(QColorSpace(QColorSpace::SRgb));
  return Image(std::make_shared<const Image::Impl>(Image::Impl{std::move(image)}));
}

}  // namespace

std::optional<Image> Image::fromRGBA8Premultiplied(const std::uint8_t* data, int width, int height,
                                                   std::size_t bytesPerRow) {
  return imageOverCopy(data, width, height, bytesPerRow, QImage::Format_RGBA8888_Premultiplied, 4);
}

std::optional<Image> Image::overRGBA8Premultiplied(const std::uint8_t* data, int width, int height,
                                                   std::size_t bytesPerRow,
                                                   std::shared_ptr<const void> owner) {
  if (data == nullptr || width < 1 || height < 1) return std::nullopt;
  // The cleanup callback takes a plain pointer, so the shared owner goes into a heap holder.
  // Deleting it, once the last QImage using this memory is gone, drops the reference.
  auto* keeper = new std::shared_ptr<const void>(std::move(owner));
  QImage image(
      data, width, height, static_cast<qsizetype>(bytesPerRow),
      QImage::Format_RGBA8888_Premultiplied,
      [](void* info) { delete static_cast<std::shared_ptr<const void>*>(info); }, keeper);
  if (image.isNull()) {
    // A QImage that failed to construct never runs the callback, so the holder is freed here.
    delete keeper;
    return std::nullopt;
  }
  image.setColorSpace(QColorSpace(QColorSpace::SRgb));
  return Image(std::make_shared<const Image::Impl>(Image::Impl{std::move(image)}));
}

std::optional<Image> Image::fromGray8(const std::uint8_t* data, int width, int height,
                                      std::size_t bytesPerRow) {
  return imageOverCopy(data, width, height, bytesPerRow, QImage::Format_Grayscale8, 1);
}

int Image::width() const { return impl_ ? impl_->image.width() : 0; }
int Image::height() const { return impl_ ? impl_->image.height() : 0; }
bool Image::isGray() const {
  if (!impl_) return false;
  const QImage::Format format = impl_->image.format();
  // The factories here make only 8-bit grey; 16-bit grey can come in through imageFromQImage.
  return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
}

QImage toQImage(const Image& image) { return image.impl() ? image.impl()->image : QImage(); }

Image imageFromQImage(const QImage& image) {
  if (image.isNull()) return Image();
  // The QImage keeps its own format and colour space, with no sRGB tag added; its pixels are
  // shared until one side is modified.
  return Image(std::make_shared<const Image::Impl>(Image::Impl{image}));
}

}  // namespace lumatel
