// The stream decoder: one block after another, by magic, until the end marker.
#include <cstring>
#include <optional>

#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseBlockDecoder.h"
#include "platform/compression/LzfseBlockHeader.h"
#include "platform/compression/LzfseFormat.h"
#include "platform/compression/LzvnDecoder.h"

namespace lumatel {

using namespace lzfse;

// Walks source block by block; out.size is the write position shared by every block kind, so LZVN
// matches can reach back into earlier blocks' output. A result of 0 means failure, but also a
// stream that holds nothing before its end marker.
std::size_t lzfseDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
  DecodeOutput out{destination.data(), destination.size(), 0};
  std::size_t at = 0;
  // Compares with the room left instead of adding to out.size, so a huge rawBytes cannot wrap the
  // sum.
  const auto fits = [&](std::uint64_t rawBytes) { return rawBytes <= out.capacity - out.size; };
  while (source.size() - at >= 4) {
    const std::span<const std::uint8_t> block = source.subspan(at);
    switch (load32(block.data())) {
      case kEndOfStreamMagic:
        // Bytes after the end marker are ignored.
        return out.size;
      case kRawMagic: {
        if (block.size() < kRawHeaderBytes) return 0;
        const std::uint32_t rawBytes = load32(block.data() + 4);
        if (block.size() - kRawHeaderBytes < rawBytes || !fits(rawBytes)) return 0;
        // An empty destination may have a null pointer, which memcpy must not get even for zero
        // bytes.
        if (rawBytes > 0)
          std::memcpy(out.begin + out.size, block.data() + kRawHeaderBytes, rawBytes);
        out.size += rawBytes;
        // With rawBytes 5, the next magic is read 8 + 5 = 13 bytes further on.
        at += kRawHeaderBytes + rawBytes;
        break;
      }
      case kLzvnMagic: {
        if (block.size() < kLzvnHeaderBytes) return 0;
        const std::uint32_t rawBytes = load32(block.data() + 4);
        const std::uint32_t payloadBytes = load32(block.data() + 8);
        if (block.size() - kLzvnHeaderBytes < payloadBytes || !fits(rawBytes)) return 0;
        // Success means exactly rawBytes were appended and out.size already moved, so only the
        // read position advances below.
        if (!decodeLzvnBlock(block.subspan(kLzvnHeaderBytes, payloadBytes), rawBytes, out)) {
          return 0;
        }
        at += kLzvnHeaderBytes + payloadBytes;
        break;
      }
      case kV1Magic:
      case kV2Magic: {
        const std::optional<ParsedBlockHeader> parsed =
            load32(block.data()) == kV1Magic ? readV1Header(block) : readV2Header(block);
        if (!parsed || !fits(parsed->header.rawBytes)) return 0;
        const LzfseBlockHeader& h = parsed->header;
        // Widened before adding, so two large 32-bit sizes do not wrap in a 64-bit size_t.
        const std::size_t payloadBytes = std::size_t{h.literalPayloadBytes} + h.lmdPayloadBytes;
        if (!decodeLzfseBlock(h, block.subspan(parsed->headerBytes, payloadBytes), out)) return 0;
        at += parsed->headerBytes + payloadBytes;
        break;
      }
      default:
        return 0;
    }
  }
  // Fewer than 4 bytes are left and no end marker was met: the stream is refused, even if its
  // blocks decoded.
  return 0;
}

}  // namespace lumatel
