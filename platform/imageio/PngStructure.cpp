// The chunk walk of a PNG file: every chunk's length inside the file, from the header chunk
// to the end chunk, and image data long enough for the rows the header declares.
#include <cstring>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

bool isType(const ByteView& v, std::uint64_t offset, const char (&type)[5]) {
  return std::memcmp(v.data() + offset, type, 4) == 0;
}

// Deflate writes at most 258 bytes for two bits (the longest match with one-bit codes).
constexpr std::uint64_t kLargestDeflateRatio = 1032;

// The bytes of the filtered rows of a picture without interlacing (interlaced pictures have
// more), or nothing for a header no decoder reads or sizes beyond 64 bits.
std::optional<std::uint64_t> filteredBytes(const ByteView& v, std::uint64_t header) {
  const std::uint64_t width = *v.u32(header), height = *v.u32(header + 4);
  const std::uint8_t depth = *v.u8(header + 8), colourType = *v.u8(header + 9);
  std::uint64_t samples = 0;
  switch (colourType) {
    case 0:
    case 3:
      samples = 1;
      break;
    case 2:
      samples = 3;
      break;
    case 4:
      samples = 2;
      break;
    case 6:
      samples = 4;
      break;
    default:
      return std::nullopt;
  }
  if (depth == 0 || depth > 16) return std::nullopt;
  // Width and height fit 32 bits, so one row fits 64; the whole may not.
  const std::uint64_t rowBytes = 1 + (width * samples * depth + 7) / 8;
  std::uint64_t total = 0;
  if (__builtin_mul_overflow(rowBytes, height, &total)) return std::nullopt;
  return total;
}

}  // namespace

PictureStructure inspectPng(ByteView bytes) {
  const ByteView v = bytes.withEndianness(true);
  PictureStructure result;
  constexpr std::uint64_t kSignatureLength = 8;
  constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;  // the format's own ceiling
  std::uint64_t offset = kSignatureLength;
  bool sawHeader = false;
  std::uint64_t dataBytes = 0;
  std::optional<std::uint64_t> filtered;
  while (true) {
    const std::optional<std::uint32_t> length = v.u32(offset);
    if (!length || *length > kLongestChunk) return result;
    // Length, type, data and checksum.
    if (!v.has(offset, 12 + std::uint64_t{*length})) return result;
    const std::uint64_t data = offset + 8;
    if (!sawHeader) {
      if (!isType(v, offset + 4, "IHDR") || *length < 13) return result;
      sawHeader = true;
      result.size = DeclaredSize{*v.u32(data), *v.u32(data + 4)};
      filtered = filteredBytes(v, data);
      if (!filtered) return result;
    } else if (isType(v, offset + 4, "IDAT")) {
      dataBytes += *length;
    } else if (isType(v, offset + 4, "pHYs") && *length == 9 && !result.dpi) {
      if (*v.u8(data + 8) == 1) result.dpi = dpiFromMetric(*v.u32(data), kMetresPerInch);
    } else if (isType(v, offset + 4, "IEND")) {
      result.complete = dataBytes > 0 && dataBytes * kLargestDeflateRatio >= *filtered;
      return result;
    }
    offset += 12 + std::uint64_t{*length};
  }
}

}  // namespace lumatel::imageio
