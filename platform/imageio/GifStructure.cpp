// The block walk of a GIF file up to the end of its first image's data.
#include <algorithm>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;

// The offset after a run of data sub-blocks and its zero-length terminator, or nothing when
// the run is cut short.
std::optional<std::uint64_t> skipSubBlocks(const ByteView& v, std::uint64_t offset) {
  while (true) {
    const std::optional<std::uint8_t> length = v.u8(offset);
    if (!length) return std::nullopt;
    ++offset;
    if (*length == 0) return offset;
    if (!v.has(offset, *length)) return std::nullopt;
    offset += *length;
  }
}

std::uint64_t colourTableBytes(std::uint8_t flags) {
  if ((flags & 0x80) == 0) return 0;
  return 3u * (2u << (flags & 0x07));
}

}  // namespace

PictureStructure inspectGif(ByteView bytes) {
  const ByteView v = bytes.withEndianness(false);
  PictureStructure result;  // GIF records no resolution
  constexpr std::uint64_t kHeaderAndScreen = 6 + 7;
  const std::optional<std::uint8_t> screenFlags = v.u8(10);
  if (!screenFlags) return result;
  // Decoders draw every frame on the logical screen, so the larger of the two sizes counts.
  result.size = DeclaredSize{*v.u16(6), *v.u16(8)};
  std::uint64_t offset = kHeaderAndScreen + colourTableBytes(*screenFlags);
  while (true) {
    const std::optional<std::uint8_t> introducer = v.u8(offset);
    if (!introducer) return result;
    if (*introducer == kExtension) {
      if (!v.has(offset, 2)) return result;
      const std::optional<std::uint64_t> next = skipSubBlocks(v, offset + 2);
      if (!next) return result;
      offset = *next;
    } else if (*introducer == kImageDescriptor) {
      constexpr std::uint64_t kDescriptorLength = 10;
      const std::optional<std::uint8_t> imageFlags = v.u8(offset + 9);
      if (!imageFlags) return result;
      result.size->width = std::max<std::int64_t>(result.size->width, *v.u16(offset + 5));
      result.size->height = std::max<std::int64_t>(result.size->height, *v.u16(offset + 7));
      // The colour table, then the code size byte, then the image data.
      const std::uint64_t data = offset + kDescriptorLength + colourTableBytes(*imageFlags) + 1;
      if (!v.has(0, data)) return result;
      result.complete = skipSubBlocks(v, data).has_value();
      return result;
    } else {
      return result;  // the trailer before any image, or damage
    }
  }
}

}  // namespace lumatel::imageio
