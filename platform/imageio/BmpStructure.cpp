// The extent of a BMP file's pixel array: rows of an uncompressed bitmap, or the run-length
// records of a compressed one up to their end-of-bitmap mark, which must not come before the
// last row (Qt's reader leaves the rows after an early mark blank).
#include <cstdlib>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// True when the run-length records from `offset` reach the last of `height` rows and end
// with the end-of-bitmap mark inside the bytes. Absolute runs are padded to an even length.
bool runLengthComplete(const ByteView& v, std::uint64_t offset, bool fourBit,
                       std::uint64_t height) {
  std::uint64_t row = 0;
  while (true) {
    const std::optional<std::uint8_t> count = v.u8(offset);
    const std::optional<std::uint8_t> value = v.u8(offset + 1);
    if (!count || !value) return false;
    offset += 2;
    if (*count != 0) continue;  // an encoded run
    switch (*value) {
      case 0:  // end of line
        ++row;
        break;
      case 1:  // end of bitmap
        return row + 1 >= height;
      case 2:  // a move by (dx, dy)
        if (!v.has(offset, 2)) return false;
        row += *v.u8(offset + 1);
        offset += 2;
        break;
      default: {  // an absolute run of `value` pixels
        std::uint64_t length = fourBit ? (*value + 1u) / 2u : *value;
        length += length & 1u;
        if (!v.has(offset, length)) return false;
        offset += length;
      }
    }
  }
}

}  // namespace

PictureStructure inspectBmp(ByteView bytes) {
  const ByteView v = bytes.withEndianness(false);
  PictureStructure result;
  constexpr std::uint64_t kFileHeader = 14;
  const std::optional<std::uint32_t> pixelOffset = v.u32(10);
  const std::optional<std::uint32_t> headerSize = v.u32(kFileHeader);
  if (!pixelOffset || !headerSize) return result;
  std::int64_t width = 0, height = 0;
  std::uint32_t bitCount = 0, compression = kRgb;
  if (*headerSize == 12) {  // the original header without compression or resolution
    const auto w = v.u16(18), h = v.u16(20), bits = v.u16(24);
    if (!w || !h || !bits) return result;
    width = *w;
    height = *h;
    bitCount = *bits;
  } else if (*headerSize >= 40) {
    const auto w = v.u32(18), h = v.u32(22), mode = v.u32(30), pixelsPerMetre = v.u32(38);
    const auto bits = v.u16(28);
    if (!w || !h || !bits || !mode || !pixelsPerMetre) return result;
    width = static_cast<std::int32_t>(*w);
    height = std::llabs(static_cast<std::int32_t>(*h));  // negative: rows stored top first
    bitCount = *bits;
    compression = *mode;
    const auto ppm = static_cast<std::int32_t>(*pixelsPerMetre);
    if (ppm > 0) result.dpi = dpiFromMetric(ppm, kMetresPerInch);
  } else {
    return result;
  }
  result.size = DeclaredSize{width, height};
  if (width <= 0 || height <= 0 || bitCount == 0 || bitCount > 32) return result;
  if (compression == kRle8 || compression == kRle4) {
    result.complete = runLengthComplete(v, *pixelOffset, compression == kRle4,
                                        static_cast<std::uint64_t>(height));
  } else if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
    // Rows are padded to whole 32-bit words. Width and height fit 32 bits, so this fits 64.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    result.complete = pixelBytes / rowBytes == static_cast<std::uint64_t>(height) &&
                      v.has(*pixelOffset, pixelBytes);
  }
  return result;
}

}  // namespace lumatel::imageio
