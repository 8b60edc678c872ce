// The header of an LZFSE block, read from its plain (v1) or packed (v2) form and written in the
// packed form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

struct LzfseBlockHeader {
  std::uint32_t rawBytes = 0;
  std::uint32_t literalCount = 0;
  std::uint32_t matchCount = 0;
  std::uint32_t literalPayloadBytes = 0;
  std::uint32_t lmdPayloadBytes = 0;
  int literalBits = 0;  // valid bits of the stream's last byte, minus 8 (-7…0)
  std::array<std::uint16_t, 4> literalStates{};
  int lmdBits = 0;
  std::uint16_t lState = 0;
  std::uint16_t mState = 0;
  std::uint16_t dState = 0;
  // L, then M, then D, then literal frequencies.
  std::array<std::uint16_t, kFrequencyCount> frequencies{};

  std::span<const std::uint16_t> lFrequencies() const { return {frequencies.data(), kLSymbols}; }
  std::span<const std::uint16_t> mFrequencies() const {
    return {frequencies.data() + kLSymbols, kMSymbols};
  }
  std::span<const std::uint16_t> dFrequencies() const {
    return {frequencies.data() + kLSymbols + kMSymbols, kDSymbols};
  }
  std::span<const std::uint16_t, kLiteralSymbols> literalFrequencies() const {
    return std::span<const std::uint16_t, kLiteralSymbols>(
        frequencies.data() + kLSymbols + kMSymbols + kDSymbols, kLiteralSymbols);
  }

  bool operator==(const LzfseBlockHeader&) const = default;
};

// A header read from the start of a block, and the bytes it took.
struct ParsedBlockHeader {
  LzfseBlockHeader header;
  std::size_t headerBytes = 0;
};

// Read from the block's first byte (its magic). Nothing when the header is truncated, its sizes
// disagree, or a count, state or bit count is out of range; the payload is not looked at.
std::optional<ParsedBlockHeader> readV1Header(std::span<const std::uint8_t> block);
std::optional<ParsedBlockHeader> readV2Header(std::span<const std::uint8_t> block);

// The packed header's size for these frequencies.
std::size_t v2HeaderBytes(const LzfseBlockHeader& header);

// Writes the packed header (magic included) to out, which has room for v2HeaderBytes(header).
void writeV2Header(const LzfseBlockHeader& header, std::uint8_t* out);

}  // namespace lumatel::lzfse
