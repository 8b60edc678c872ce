// The chunk walk of a PNG file: every chunk's length inside the file, from the header chunk
// to the end chunk.
#include <cstring>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

bool isType(const ByteView& v, std::uint64_t offset, const char (&type)[5]) {
  return std::memcmp(v.data() + offset, type, 4) == 0;
}

}  // namespace

PictureStructure inspectPng(ByteView bytes) {
  const ByteView v = bytes.withEndianness(true);
  PictureStructure result;
  constexpr std::uint64_t kSignatureLength = 8;
  constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;  // the format's own ceiling
  std::uint64_t offset = kSignatureLength;
  bool sawHeader = false, sawData = false;
  while (true) {
    const std::optional<std::uint32_t> length = v.u32(offset);
    if (!length || *length > kLongestChunk) return result;
    // Length, type, data and checksum.
    if (!v.has(offset, 12 + std::uint64_t{*length})) return result;
    const std::uint64_t data = offset + 8;
    if (!sawHeader) {
      if (!isType(v, offset + 4, "IHDR") || *length < 8) return result;
      sawHeader = true;
      result.size = DeclaredSize{*v.u32(data), *v.u32(data + 4)};
    } else if (isType(v, offset + 4, "IDAT")) {
      sawData = true;
    } else if (isType(v, offset + 4, "pHYs") && *length == 9 && !result.dpi) {
      if (*v.u8(data + 8) == 1) result.dpi = dpiFromMetric(*v.u32(data), kMetresPerInch);
    } else if (isType(v, offset + 4, "IEND")) {
      result.complete = sawData;
      return result;
    }
    offset += 12 + std::uint64_t{*length};
  }
}

}  // namespace lumatel::imageio
