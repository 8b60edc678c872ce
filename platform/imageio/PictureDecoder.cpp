#include "platform/imageio/PictureDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/imageio/HeifCodec.h"
#include "platform/imageio/PictureFormat.h"
#include "platform/imageio/PictureStructure.h"
#include "platform/imageio/ReaderMessages.h"
#include "platform/imageio/SrgbConversion.h"

namespace lumatel::imageio {
namespace {

const char* qtFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::jpeg:
      return "jpeg";
    case PictureFormat::png:
      return "png";
    case PictureFormat::tiff:
      return "tiff";
    case PictureFormat::gif:
      return "gif";
    case PictureFormat::bmp:
      return "bmp";
    case PictureFormat::heif:
      break;
  }
  return "";
}

// Qt refuses to read pictures whose decoded form exceeds its allocation limit (128 MB by
// default, less than one 6000 × 6000 photo). Sizes are checked against the caller's ceiling
// from the header first, so the limit is raised to hold the largest decoded form Qt makes of a
// picture within that ceiling: four 32-bit floats a pixel. It is process-wide and only rises.
void allowDecodingUpTo(int maxSide) {
  constexpr std::int64_t kLargestBytesPerPixel = 16;
  const std::int64_t side = std::max(maxSide, 1);
  const std::int64_t megabytes = (side * side * kLargestBytesPerPixel + (1 << 20) - 1) >> 20;
  const int limit = static_cast<int>(std::min<std::int64_t>(megabytes, INT_MAX));
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  const int current = QImageReader::allocationLimit();
  if (current != 0 && current < limit) QImageReader::setAllocationLimit(limit);
}

DecodeResult decodeWithQt(std::span<const std::uint8_t> bytes, PictureFormat format, int maxSide,
                          const PictureMemory& memory) {
  const auto over = [maxSide](std::int64_t width, std::int64_t height) {
    return width > maxSide || height > maxSide;
  };
  // The walk's size refuses a picture over the ceiling even from a damaged file. Qt's readers
  // then see only files whose structure is whole: reading a header, they allocate what it
  // claims (libpng a chunk's stated length, say), which in a whole file lies inside it.
  const PictureStructure structure = inspectPicture(format, bytes);
  if (structure.size && over(structure.size->width, structure.size->height)) {
    return {DecodeStatus::tooLarge, {}};
  }
  if (!structure.complete) return {};
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer device(&data);
  if (!device.open(QIODevice::ReadOnly)) return {};
  // Reading the header already lets libtiff report tags it could not read.
  const ReaderMessageCheck messages;
  QImageReader reader(&device, qtFormatName(format));
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(true);
  // Qt's reader reads the size its own way too: either over the ceiling refuses.
  const QSize size = reader.size();
  if (size.isValid() && over(size.width(), size.height())) return {DecodeStatus::tooLarge, {}};
  if (!size.isValid() || size.isEmpty()) return {};
  allowDecodingUpTo(maxSide);
  QImage image;
  if (!reader.read(&image) || image.isNull() || messages.lostData()) return {};
  if (image.width() > maxSide || image.height() > maxSide) return {DecodeStatus::tooLarge, {}};
  if (!deliverPremultipliedSrgb(std::move(image), memory)) return {};
  return {DecodeStatus::decoded, structure.dpi};
}

}  // namespace

DecodeResult decodePicture(std::span<const std::uint8_t> bytes, int maxSide,
                           const PictureMemory& memory) {
  const std::optional<PictureFormat> format = detectPictureFormat(bytes);
  if (!format) return {};
  if (*format == PictureFormat::heif) return decodeHeif(bytes, maxSide, memory);
  return decodeWithQt(bytes, *format, maxSide, memory);
}

}  // namespace lumatel::imageio
