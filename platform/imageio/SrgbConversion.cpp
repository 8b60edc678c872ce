/*
 * Turns a Qt image of any layout into tightly packed premultiplied RGBA bytes in sRGB. The image
 * first goes through the colour conversion, which may change its layout; only then is a row kernel
 * chosen from the layout it has. Layouts without a kernel are converted by Qt and then copied. The
 * caller's memory is asked for last, and bands of rows are written into it in parallel.
 */
#include "platform/imageio/SrgbConversion.h"

#include <QColorSpace>
#include <algorithm>
#include <cstring>

#include "platform/imageio/RowBands.h"

namespace lumatel::imageio {
namespace {

using RowKernel = void (*)(const uchar* source, std::uint8_t* target, int width);

// c × a / 255, rounded to nearest.
inline std::uint8_t premultiplied(std::uint32_t c, std::uint32_t a) {
  // Divides by 255 without a division: 200 at alpha 128 gives 25728, plus 100 is 25828, and the
  // shift leaves 100 (exactly 100.39).
  const std::uint32_t x = c * a + 128;
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

void fromArgb32(const uchar* source, std::uint8_t* target, int width) {
  // Qt keeps these pixels as native 32-bit words, 0xAARRGGBB, so shifts find the channels whatever
  // the machine's byte order.
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(source);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = pixels[x];
    const std::uint32_t a = p >> 24;
    target[x * 4 + 0] = premultiplied((p >> 16) & 0xFF, a);
    target[x * 4 + 1] = premultiplied((p >> 8) & 0xFF, a);
    target[x * 4 + 2] = premultiplied(p & 0xFF, a);
    target[x * 4 + 3] = static_cast<std::uint8_t>(a);
  }
}

// Also RGB32, whose alpha byte always holds 0xFF.
void fromArgb32Premultiplied(const uchar* source, std::uint8_t* target, int width) {
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(source);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = pixels[x];
    target[x * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
    target[x * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    target[x * 4 + 2] = static_cast<std::uint8_t>(p);
    target[x * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
  }
}

void fromRgba8888(const uchar* source, std::uint8_t* target, int width) {
  for (int x = 0; x < width * 4; x += 4) {
    const std::uint32_t a = source[x + 3];
    target[x + 0] = premultiplied(source[x + 0], a);
    target[x + 1] = premultiplied(source[x + 1], a);
    target[x + 2] = premultiplied(source[x + 2], a);
    target[x + 3] = static_cast<std::uint8_t>(a);
  }
}

void copied(const uchar* source, std::uint8_t* target, int width) {
  std::memcpy(target, source, static_cast<std::size_t>(width) * 4);
}

// The direct row conversion for the layouts Qt's readers usually give; others go through Qt.
RowKernel kernelFor(QImage::Format format) {
  switch (format) {
    case QImage::Format_ARGB32:
      return fromArgb32;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return fromArgb32Premultiplied;
    case QImage::Format_RGBA8888:
      return fromRgba8888;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
      return copied;
    default:
      return nullptr;
  }
}

// Grayscale16 is named apart because its 16-bit depth would pass for a shallow picture.
bool isDeep(const QImage& image) {
  return image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
}

}  // namespace

QImage inSrgb(QImage image) {
  const QColorSpace srgb(QColorSpace::SRgb);
  const QColorSpace space = image.colorSpace();
  // An image without a valid colour space is taken to be sRGB already.
  if (image.isNull() || !space.isValid() || space == srgb) return image;
  // The transform works on straight colour, in 16 bits for deep pictures.
  QImage straight =
      image.convertToFormat(isDeep(image) ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
  straight.convertToColorSpace(srgb);
  // The conversion returns no status, so the resulting space is what tells success.
  if (straight.isNull() || straight.colorSpace() != srgb) return QImage();
  return straight;
}

bool deliverPremultipliedSrgb(QImage image, const PictureMemory& memory) {
  image = inSrgb(std::move(image));
  if (image.isNull()) return false;
  // Deep pictures that were converted arrive as RGBA64, which has no kernel and takes the Qt path.
  RowKernel kernel = kernelFor(image.format());
  if (kernel == nullptr) {
    image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return false;
    kernel = copied;
  }
  const int width = image.width(), height = image.height();
  // The memory must hold width × height × 4 bytes, with no padding between rows.
  std::uint8_t* target = memory(width, height);
  if (target == nullptr) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const QImage& source = image;
  forRowBands(height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      // The row offset is computed in size_t, as a large picture's byte count can pass the range
      // of int.
      kernel(source.constScanLine(y), target + static_cast<std::size_t>(y) * rowBytes, width);
    }
  });
  return true;
}

}  // namespace lumatel::imageio
