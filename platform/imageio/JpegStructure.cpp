// The marker walk of a JPEG stream: segments by their lengths, entropy-coded data up to the
// next marker, and the end-of-image marker that a complete file reaches. The entropy-coded
// data must also be long enough for the frame it claims to fill: every 8 × 8 block of every
// component costs at least one bit (a Huffman code; arithmetic coding could in principle do
// with less, no real picture does), so a kilobyte cannot hold a picture of megapixels.
#include <algorithm>
#include <cstring>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

bool isStandalone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

bool isFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that carry a length and may appear in a stream (frames, tables, scans, restart
// intervals, application data and comments); anything else is damage.
bool isSegment(std::uint8_t marker) {
  return (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8) ||
         (marker >= 0xDA && marker <= 0xDF) || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// The offset of the 0xFF that opens the marker ending the entropy-coded data from `offset`,
// or the end of the bytes. Stuffed zeros and restart markers belong to the data.
std::uint64_t endOfEntropyData(const ByteView& bytes, std::uint64_t offset) {
  const std::uint8_t* data = bytes.data();
  const std::uint64_t size = bytes.size();
  while (offset < size) {
    const void* found = std::memchr(data + offset, 0xFF, size - offset);
    if (found == nullptr) return size;
    const std::uint64_t at =
        static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - data);
    if (at + 1 >= size) return size;
    const std::uint8_t next = data[at + 1];
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      offset = at + 2;
    } else if (next == 0xFF) {
      offset = at + 1;  // a fill byte before the marker
    } else {
      return at;
    }
  }
  return size;
}

// The number of 8 × 8 blocks of all components of a frame header, or nothing when the header
// is damaged. Each component covers the picture scaled by its sampling factors over the
// largest ones.
std::optional<std::uint64_t> frameBlocks(const ByteView& frame) {
  const std::optional<std::uint8_t> components = frame.u8(5);
  if (!components || *components == 0 || !frame.has(6, std::uint64_t{*components} * 3)) {
    return std::nullopt;
  }
  const std::uint64_t height = *frame.u16(1), width = *frame.u16(3);
  std::uint64_t maxH = 1, maxV = 1;
  for (std::uint64_t c = 0; c < *components; ++c) {
    const std::uint8_t factors = *frame.u8(6 + c * 3 + 1);
    const std::uint64_t h = factors >> 4, v = factors & 0x0F;
    if (h < 1 || h > 4 || v < 1 || v > 4) return std::nullopt;
    maxH = std::max(maxH, h);
    maxV = std::max(maxV, v);
  }
  const auto ceilDiv = [](std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; };
  std::uint64_t blocks = 0;
  for (std::uint64_t c = 0; c < *components; ++c) {
    const std::uint8_t factors = *frame.u8(6 + c * 3 + 1);
    const std::uint64_t columns = ceilDiv(ceilDiv(width * (factors >> 4), maxH), 8);
    const std::uint64_t rows = ceilDiv(ceilDiv(height * (factors & 0x0F), maxV), 8);
    blocks += columns * rows;
  }
  return blocks;
}

std::optional<double> jfifResolution(const ByteView& segment) {
  static constexpr std::uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
  if (!segment.has(0, 12) || std::memcmp(segment.data(), kJfif, 5) != 0) return std::nullopt;
  const std::uint8_t units = *segment.u8(7);
  const std::uint16_t density = *segment.u16(8);
  if (units == 1) return density;
  if (units == 2) return dpiFromMetric(density, kCentimetresPerInch);
  return std::nullopt;  // an aspect ratio only
}

std::optional<double> exifResolution(const ByteView& segment) {
  static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (!segment.has(0, 6) || std::memcmp(segment.data(), kExif, 6) != 0) return std::nullopt;
  return tiffResolution(segment.from(6));
}

}  // namespace

PictureStructure inspectJpeg(ByteView bytes) {
  const ByteView v = bytes.withEndianness(true);
  PictureStructure result;
  if (v.u16(0) != 0xFFD8) return result;
  std::optional<double> jfifDpi, exifDpi;
  bool sawFrame = false, sawScan = false;
  std::uint64_t blocks = 0, entropyBytes = 0;
  std::uint64_t offset = 2;
  while (true) {
    // Decoders skip stray bytes before a marker, and so does this walk.
    const std::uint8_t* data = v.data();
    if (offset >= v.size()) return result;
    const void* found = std::memchr(data + offset, 0xFF, v.size() - offset);
    if (found == nullptr) return result;
    offset = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - data);
    while (offset < v.size() && data[offset] == 0xFF) ++offset;
    if (offset >= v.size()) return result;
    const std::uint8_t marker = data[offset++];
    if (marker == kEndOfImage) {
      result.complete = sawFrame && sawScan && entropyBytes * 8 >= blocks;
      break;
    }
    if (isStandalone(marker)) continue;
    if (!isSegment(marker)) return result;
    const std::optional<std::uint16_t> length = v.u16(offset);
    if (!length || *length < 2 || !v.has(offset, *length)) return result;
    const ByteView payload(std::span(data + offset + 2, *length - 2u), true);
    if (marker == 0xE0 && !jfifDpi) jfifDpi = jfifResolution(payload);
    if (marker == 0xE1 && !exifDpi) exifDpi = exifResolution(payload);
    if (isFrame(marker) && !sawFrame && payload.has(0, 5)) {
      sawFrame = true;
      result.size = DeclaredSize{*payload.u16(3), *payload.u16(1)};
      const std::optional<std::uint64_t> frameBlockCount = frameBlocks(payload);
      if (!frameBlockCount) return result;
      blocks = *frameBlockCount;
    }
    offset += *length;
    if (marker == kStartOfScan) {
      sawScan = true;
      const std::uint64_t end = endOfEntropyData(v, offset);
      entropyBytes += end - offset;
      offset = end;
    }
  }
  result.dpi = jfifDpi ? jfifDpi : exifDpi;
  return result;
}

}  // namespace lumatel::imageio
