// Taking LZFSE streams apart for the codec's tests: their blocks, and blocks rewritten with a
// changed header or in the plain v1 form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseBlockEncoder.h"
#include "platform/compression/LzfseBlockHeader.h"
#include "platform/compression/LzfseFormat.h"

namespace lumatel::testing {

using Bytes = std::vector<std::uint8_t>;

// Our encoder's stream of source, or nothing when it does not fit the capacity.
inline Bytes encoded(std::span<const std::uint8_t> source, std::size_t capacity) {
  Bytes out(capacity);
  out.resize(lzfseEncode(source, out));
  return out;
}
inline Bytes encoded(std::span<const std::uint8_t> source) {
  return encoded(source, source.size() + source.size() / 16 + 4096);
}

// What the stream decodes to, or nothing when decoding fails.
inline Bytes decoded(std::span<const std::uint8_t> stream, std::size_t capacity) {
  Bytes out(capacity);
  out.resize(lzfseDecode(stream, out));
  return out;
}

// A stream written straight from literal runs and matches, as add() calls on a block encoder:
// for block boundaries and distances our match search would not choose.
inline Bytes streamFromTriples(const std::function<void(lzfse::LzfseBlockEncoder&)>& add,
                               std::size_t capacity) {
  auto scratch = std::make_unique<lzfse::BlockScratch>();
  Bytes out(capacity);
  lzfse::EncodeOutput output(out.data(), out.size());
  lzfse::LzfseBlockEncoder blocks(*scratch, output);
  add(blocks);
  blocks.finish();
  out.resize(output.size());
  for (const std::uint8_t b : {'b', 'v', 'x', '$'}) out.push_back(b);
  return out;
}

struct StreamBlock {
  std::uint32_t magic;
  std::size_t offset;
  std::size_t size;
};

// The blocks of a well-formed stream, the end marker last.
inline std::vector<StreamBlock> blocksOf(std::span<const std::uint8_t> stream) {
  using namespace lzfse;
  std::vector<StreamBlock> blocks;
  std::size_t at = 0;
  while (at + 4 <= stream.size()) {
    const std::uint32_t magic = load32(stream.data() + at);
    const std::span<const std::uint8_t> rest = stream.subspan(at);
    std::size_t size = 0;
    if (magic == kEndOfStreamMagic) {
      size = 4;
    } else if (magic == kRawMagic) {
      size = kRawHeaderBytes + load32(rest.data() + 4);
    } else if (magic == kLzvnMagic) {
      size = kLzvnHeaderBytes + load32(rest.data() + 8);
    } else if (magic == kV1Magic || magic == kV2Magic) {
      const auto parsed = magic == kV1Magic ? readV1Header(rest) : readV2Header(rest);
      if (!parsed) break;
      size =
          parsed->headerBytes + parsed->header.literalPayloadBytes + parsed->header.lmdPayloadBytes;
    } else {
      break;
    }
    blocks.push_back({magic, at, size});
    if (magic == kEndOfStreamMagic) return blocks;
    at += size;
  }
  ADD_FAILURE() << "not a well-formed stream at byte " << at;
  return blocks;
}

inline std::size_t countBlocks(std::span<const std::uint8_t> stream, std::uint32_t magic) {
  std::size_t n = 0;
  for (const StreamBlock& b : blocksOf(stream)) n += b.magic == magic;
  return n;
}

// The plain v1 header of a block, written field by field in the record's order.
inline Bytes v1Header(const lzfse::LzfseBlockHeader& h) {
  using namespace lzfse;
  Bytes out(kV1HeaderBytes, 0);
  std::uint8_t* p = out.data();
  store32(p, kV1Magic);
  store32(p + 4, h.rawBytes);
  store32(p + 8, h.literalPayloadBytes + h.lmdPayloadBytes);
  store32(p + 12, h.literalCount);
  store32(p + 16, h.matchCount);
  store32(p + 20, h.literalPayloadBytes);
  store32(p + 24, h.lmdPayloadBytes);
  store32(p + 28, static_cast<std::uint32_t>(h.literalBits));
  for (int i = 0; i < 4; ++i) store16(p + 32 + 2 * i, h.literalStates[i]);
  store32(p + 40, static_cast<std::uint32_t>(h.lmdBits));
  store16(p + 44, h.lState);
  store16(p + 46, h.mState);
  store16(p + 48, h.dState);
  for (int i = 0; i < kFrequencyCount; ++i) store16(p + 50 + 2 * i, h.frequencies[i]);
  return out;
}

inline Bytes v2Header(const lzfse::LzfseBlockHeader& h) {
  Bytes out(lzfse::v2HeaderBytes(h));
  lzfse::writeV2Header(h, out.data());
  return out;
}

// The stream with each LZFSE block's header passed through edit (which may rewrite the header
// bytes as well); the payloads stay as they are.
using HeaderEdit = std::function<Bytes(const lzfse::LzfseBlockHeader&, std::size_t blockIndex)>;
inline Bytes rewriteHeaders(std::span<const std::uint8_t> stream, const HeaderEdit& edit) {
  using namespace lzfse;
  Bytes out;
  std::size_t index = 0;
  for (const StreamBlock& b : blocksOf(stream)) {
    const std::span<const std::uint8_t> block = stream.subspan(b.offset, b.size);
    if (b.magic != kV1Magic && b.magic != kV2Magic) {
      out.insert(out.end(), block.begin(), block.end());
      continue;
    }
    const auto parsed = b.magic == kV1Magic ? readV1Header(block) : readV2Header(block);
    const Bytes header = edit(parsed->header, index++);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(parsed->headerBytes),
               block.end());
  }
  return out;
}

inline void appendWord(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Hand-made blocks, for the forms and faults our encoder never writes.
inline Bytes rawBlock(std::span<const std::uint8_t> bytes) {
  Bytes out;
  appendWord(out, lzfse::kRawMagic);
  appendWord(out, static_cast<std::uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

inline Bytes lzvnBlock(std::uint32_t rawBytes, std::span<const std::uint8_t> payload) {
  Bytes out;
  appendWord(out, lzfse::kLzvnMagic);
  appendWord(out, rawBytes);
  appendWord(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// The blocks one after another, then the end marker.
inline Bytes streamOf(std::initializer_list<Bytes> blocks) {
  Bytes out;
  for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
  appendWord(out, lzfse::kEndOfStreamMagic);
  return out;
}

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes asV1(std::span<const std::uint8_t> stream) {
  return rewriteHeaders(stream,
                        [](const lzfse::LzfseBlockHeader& h, std::size_t) { return v1Header(h); });
}

}  // namespace lumatel::testing
