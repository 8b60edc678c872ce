// The block walk of a GIF file up to its trailer, and a count of the pixels that the first
// image's compressed codes decode to: Qt's reader shows a picture whose codes end early as
// whole, with the missing rows left blank.
#include <algorithm>
#include <array>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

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

// The codes of an image's data, read least significant bit first across its sub-blocks.
class CodeReader {
 public:
  CodeReader(const ByteView& v, std::uint64_t offset) : v_(v), next_(offset) {}

  // The next code of `width` bits; nothing at the terminator or where the blocks are cut.
  std::optional<std::uint32_t> read(int width) {
    while (bits_ < width) {
      if (left_ == 0) {
        const std::optional<std::uint8_t> length = v_.u8(next_);
        if (!length || *length == 0) return std::nullopt;
        left_ = *length;
        ++next_;
      }
      const std::optional<std::uint8_t> byte = v_.u8(next_);
      if (!byte) return std::nullopt;
      buffer_ |= std::uint32_t{*byte} << bits_;
      bits_ += 8;
      ++next_;
      --left_;
    }
    const std::uint32_t code = buffer_ & ((1u << width) - 1);
    buffer_ >>= width;
    bits_ -= width;
    return code;
  }

 private:
  const ByteView& v_;
  std::uint64_t next_;
  std::uint32_t left_ = 0;  // bytes left in the current sub-block
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// True when the codes from `offset` decode to at least `pixels` palette indices before their
// end code or the end of the data. Only the length of each table string is kept.
bool codesCover(const ByteView& v, std::uint64_t offset, int minimumCodeSize,
                std::uint64_t pixels) {
  if (minimumCodeSize < 1 || minimumCodeSize > 11) return false;
  constexpr std::uint32_t kTableSize = 4096;
  std::array<std::uint16_t, kTableSize> lengths;
  const std::uint32_t clear = 1u << minimumCodeSize, end = clear + 1;
  const auto lengthOf = [&](std::uint32_t code) -> std::uint32_t {
    return code < clear ? 1 : lengths[code];
  };
  int width = minimumCodeSize + 1;
  std::uint32_t next = clear + 2;
  constexpr std::uint32_t kNone = kTableSize;  // no previous code since the last clear
  std::uint32_t previous = kNone;
  std::uint64_t decoded = 0;
  CodeReader codes(v, offset);
  while (decoded < pixels) {
    const std::optional<std::uint32_t> code = codes.read(width);
    if (!code || *code == end) return false;
    if (*code == clear) {
      width = minimumCodeSize + 1;
      next = clear + 2;
      previous = kNone;
      continue;
    }
    const bool known = *code < clear || (*code > end && *code < next);
    if (!known && !(*code == next && previous != kNone)) return false;  // beyond the table
    if (previous != kNone && next < kTableSize) {
      lengths[next] = static_cast<std::uint16_t>(lengthOf(previous) + 1);
      ++next;
      if (next >= (1u << width) && width < 12) ++width;
    }
    decoded += lengthOf(*code);
    previous = *code;
  }
  return true;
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
  bool sawImage = false;
  while (true) {
    const std::optional<std::uint8_t> introducer = v.u8(offset);
    if (!introducer) return result;
    if (*introducer == kExtension) {
      if (!v.has(offset, 2)) return result;
      const std::optional<std::uint64_t> after = skipSubBlocks(v, offset + 2);
      if (!after) return result;
      offset = *after;
    } else if (*introducer == kImageDescriptor) {
      constexpr std::uint64_t kDescriptorLength = 10;
      const std::optional<std::uint8_t> imageFlags = v.u8(offset + 9);
      if (!imageFlags) return result;
      // The colour table, then the code size byte, then the image data.
      const std::uint64_t codeSize = offset + kDescriptorLength + colourTableBytes(*imageFlags);
      const std::optional<std::uint8_t> minimumCodeSize = v.u8(codeSize);
      if (!minimumCodeSize) return result;
      if (!sawImage) {
        sawImage = true;
        const std::uint16_t width = *v.u16(offset + 5), height = *v.u16(offset + 7);
        result.size->width = std::max<std::int64_t>(result.size->width, width);
        result.size->height = std::max<std::int64_t>(result.size->height, height);
        if (!codesCover(v, codeSize + 1, *minimumCodeSize, std::uint64_t{width} * height)) {
          return result;
        }
      }
      const std::optional<std::uint64_t> after = skipSubBlocks(v, codeSize + 1);
      if (!after) return result;
      offset = *after;
    } else {
      result.complete = *introducer == kTrailer && sawImage;
      return result;
    }
  }
}

}  // namespace lumatel::imageio
