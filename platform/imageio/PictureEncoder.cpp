#include "platform/imageio/PictureEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/graphics/QtInterop.h"
#include "platform/imageio/HeifCodec.h"
#include "platform/imageio/RowBands.h"
#include "platform/imageio/SrgbConversion.h"

namespace lumatel::imageio {
namespace {

enum class WrittenFormat { jpeg, png, tiff, heic };

std::optional<WrittenFormat> formatOf(std::string_view typeIdentifier) {
  if (typeIdentifier == kJpegType) return WrittenFormat::jpeg;
  if (typeIdentifier == kPngType) return WrittenFormat::png;
  if (typeIdentifier == kTiffType) return WrittenFormat::tiff;
  if (typeIdentifier == kHeicType) return WrittenFormat::heic;
  return std::nullopt;
}

double usableDpi(std::optional<double> dpi) {
  constexpr double kDefault = 72;
  constexpr double kLargest = 1'000'000;  // keeps dots per metre inside an int
  if (!dpi || !(*dpi > 0)) return kDefault;
  return std::min(*dpi, kLargest);
}

// 0...100 from a 0...1 quality; nothing when none is given.
std::optional<int> percentQuality(std::optional<double> quality) {
  if (!quality) return std::nullopt;
  const double q = std::isnan(*quality) ? 0 : std::clamp(*quality, 0.0, 1.0);
  return static_cast<int>(std::lround(q * 100));
}

bool everyPixelOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  if (image.format() != QImage::Format_RGBA8888_Premultiplied &&
      image.format() != QImage::Format_RGBA8888) {
    return false;  // other layouts are written as they are
  }
  std::atomic<bool> opaque = true;
  const int width = image.width();
  forRowBands(image.height(), [&](int first, int last) {
    for (int y = first; y < last && opaque.load(std::memory_order_relaxed); ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < width; ++x) {
        if (row[x * 4 + 3] != 255) {
          opaque.store(false, std::memory_order_relaxed);
          return;
        }
      }
    }
  });
  return opaque;
}

// A view of the image's own pixels (no copy), so that setting the resolution on it does not
// copy the picture. An opaque RGBA image is viewed as RGBX: the bytes are the same.
QImage writableView(const QImage& image, bool opaque) {
  QImage::Format format = image.format();
  if (opaque &&
      (format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBA8888)) {
    format = QImage::Format_RGBX8888;
  }
  QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(), format);
  view.setColorTable(image.colorTable());
  // The pixels are sRGB by now; a grey picture carries no colour profile.
  if (!view.isGrayscale()) view.setColorSpace(QColorSpace(QColorSpace::SRgb));
  return view;
}

std::optional<std::vector<std::uint8_t>> encodeWithQt(const QImage& image, WrittenFormat format,
                                                      const PictureProperties& properties) {
  const char* name = format == WrittenFormat::jpeg  ? "jpeg"
                     : format == WrittenFormat::png ? "png"
                                                    : "tiff";
  QImage view = writableView(image, everyPixelOpaque(image));
  constexpr double kInchesPerMetre = 1 / 0.0254;
  view.setDotsPerMeterX(
      static_cast<int>(std::lround(usableDpi(properties.dpiWidth) * kInchesPerMetre)));
  view.setDotsPerMeterY(
      static_cast<int>(std::lround(usableDpi(properties.dpiHeight) * kInchesPerMetre)));

  QByteArray bytes;
  QBuffer device(&bytes);
  if (!device.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&device, name);
  if (format == WrittenFormat::jpeg) {
    if (const std::optional<int> quality = percentQuality(properties.lossyCompressionQuality)) {
      writer.setQuality(*quality);
    }
  }
  if (format == WrittenFormat::png) {
    // zlib's level 3 (Qt counts tens): a photo's file comes out a few percent larger than at
    // the default level, written about three times as fast.
    constexpr int kPngCompression = 30;
    writer.setCompression(kPngCompression);
  }
  if (format == WrittenFormat::tiff) {
    // Qt's TIFF writer knows no compression (0) and LZW (1).
    const int compression = properties.tiffCompression.value_or(1);
    if (compression != 1 && compression != 5) return std::nullopt;
    writer.setCompression(compression == 5 ? 1 : 0);
  }
  if (!writer.write(view)) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> encodeHeic(const QImage& image,
                                                    const PictureProperties& properties) {
  // Opaque premultiplied bytes are their straight bytes already.
  const bool opaque = everyPixelOpaque(image);
  const QImage::Format format = image.format();
  const bool straightAlready = format == QImage::Format_RGBA8888 ||
                               format == QImage::Format_RGBX8888 ||
                               (opaque && format == QImage::Format_RGBA8888_Premultiplied);
  const QImage straight = straightAlready ? image : image.convertToFormat(QImage::Format_RGBA8888);
  if (straight.isNull()) return std::nullopt;
  const StraightPixels pixels{straight.constBits(), straight.width(), straight.height(),
                              static_cast<std::size_t>(straight.bytesPerLine()), opaque};
  constexpr double kDefaultQuality = 0.75;
  const int quality =
      percentQuality(properties.lossyCompressionQuality.value_or(kDefaultQuality)).value();
  return encodeHeif(pixels, quality, usableDpi(properties.dpiWidth),
                    usableDpi(properties.dpiHeight));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePicture(const Image& image,
                                                       std::string_view typeIdentifier,
                                                       const PictureProperties& properties) {
  const std::optional<WrittenFormat> format = formatOf(typeIdentifier);
  if (!format || image.isNull()) return std::nullopt;
  const QImage srgb = inSrgb(toQImage(image));
  if (srgb.isNull()) return std::nullopt;
  if (*format == WrittenFormat::heic) return encodeHeic(srgb, properties);
  return encodeWithQt(srgb, *format, properties);
}

}  // namespace lumatel::imageio
