// Which bits of a valid LZFSE stream the decoder can check, for the damage tests and the fuzzer.
// Damage confined to checked bits (magics, sizes, counts, unused header bits, padding bits, the
// end marker) must be refused or change the decoded length, which a tile's reader refuses as
// well. Damage to the data bits (stored and LZVN bytes, coded literals and triples, the coders'
// first states and bit counts, the frequency tables) may decode to other bytes of the same
// length: no rule of the format tells those streams from valid ones. (A flip in the packed
// frequencies can shift the code so that one value grows as the next shrinks; every table still
// adds up, and the literals come out different.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseBlockHeader.h"
#include "platform/compression/LzfseFormat.h"

namespace lumatel::testing {

// One mask a byte of the stream: the bits that carry unchecked data. Nothing when the stream is
// not well formed up to its end marker.
inline std::optional<std::vector<std::uint8_t>> dataBits(std::span<const std::uint8_t> stream) {
  using namespace lzfse;
  std::vector<std::uint8_t> mask(stream.size(), 0);
  const auto data = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) mask[from + i] = 0xff;
  };
  // A payload stream: every bit but those above the valid ones of its last byte.
  const auto bitStream = [&](std::size_t from, std::size_t count, int finalBits) {
    data(from, count);
    if (count > 0) mask[from + count - 1] = static_cast<std::uint8_t>((1u << (8 + finalBits)) - 1);
  };
  std::size_t at = 0;
  while (stream.size() - at >= 4) {
    const std::span<const std::uint8_t> block = stream.subspan(at);
    const std::uint32_t magic = load32(block.data());
    if (magic == kEndOfStreamMagic) return mask;
    if (magic == kRawMagic || magic == kLzvnMagic) {
      const std::size_t header = magic == kRawMagic ? kRawHeaderBytes : kLzvnHeaderBytes;
      if (block.size() < header) return std::nullopt;
      const std::size_t bytes = load32(block.data() + header - 4);
      if (block.size() - header < bytes) return std::nullopt;
      data(at + header, bytes);
      at += header + bytes;
      continue;
    }
    if (magic != kV1Magic && magic != kV2Magic) return std::nullopt;
    const auto parsed = magic == kV1Magic ? readV1Header(block) : readV2Header(block);
    if (!parsed) return std::nullopt;
    const LzfseBlockHeader& h = parsed->header;
    if (magic == kV2Magic) {
      mask[at + 15] = 0x70;  // the literal bit count
      data(at + 16, 5);      // the literal states
      mask[at + 23] = 0x70;  // the L/M/D bit count
      data(at + 28, 3);      // the L, M and D states
      mask[at + 31] = 0x3f;
      data(at + kV2FixedHeaderBytes, parsed->headerBytes - kV2FixedHeaderBytes);
    } else {
      data(at + 28, kV1HeaderBytes - 28);  // bit counts, states and frequencies
    }
    const std::size_t literals = at + parsed->headerBytes;
    bitStream(literals, h.literalPayloadBytes, h.literalBits);
    bitStream(literals + h.literalPayloadBytes, h.lmdPayloadBytes, h.lmdBits);
    at = literals + h.literalPayloadBytes + h.lmdPayloadBytes;
  }
  return std::nullopt;
}

// What the damaged stream decodes to, against the valid stream's plain bytes and its data bits:
// a description of the fault, or nothing. The damaged stream is decoded into exactly the plain
// size and into room to spare, and the two must agree.
inline std::optional<std::string> damageFault(std::span<const std::uint8_t> damaged,
                                              std::span<const std::uint8_t> plain,
                                              bool onlyCheckedBits) {
  std::vector<std::uint8_t> exact(plain.size());
  std::vector<std::uint8_t> roomy(plain.size() + 64);
  const std::size_t n = lzfseDecode(damaged, exact);
  const std::size_t roomyN = lzfseDecode(damaged, roomy);
  if (n > exact.size() || roomyN > roomy.size()) return "decoded past the capacity";
  if (roomyN <= exact.size()) {
    if (n != roomyN || !std::equal(exact.begin(), exact.begin() + n, roomy.begin())) {
      return "decodes differently with room to spare";
    }
  } else if (n != 0) {
    return "fits a capacity it overflows with room to spare";
  }
  if (onlyCheckedBits && n == plain.size() &&
      !std::equal(plain.begin(), plain.end(), exact.begin())) {
    return "damage to checked bits decodes to other bytes of the same length";
  }
  return std::nullopt;
}

}  // namespace lumatel::testing
