// The tANS tables of LZFSE's entropy coder: every symbol owns a run of consecutive states, as
// many as its normalised frequency, and a state's entry says how many bits lead to the next.
#pragma once

#include <cstdint>
#include <span>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

// Decoding entry of a literal state: the next state is delta + the next `bits` bits.
struct FseLiteralEntry {
  std::uint8_t bits;
  std::uint8_t symbol;
  std::uint16_t delta;
};

// Decoding entry of an L, M or D state: the state bits and the value's extra bits are read
// together, the state bits first; the value is base + the extra bits.
struct FseValueEntry {
  std::uint8_t totalBits;
  std::uint8_t valueBits;
  std::uint16_t delta;
  std::uint32_t base;
};

// Encoding entry of one symbol: from state s, the bit count is `bits`, or one less when
// s < threshold, and the new state is offset + ((s + states) >> that count).
struct FseEncoderEntry {
  std::int32_t offset;
  std::uint16_t threshold;
  std::uint8_t bits;
};

// The decoding tables fail when the frequencies add up to more than the state count, or to
// neither the state count nor 0 (a table no symbol is read from).
bool buildLiteralDecoder(std::span<const std::uint16_t, kLiteralSymbols> frequencies,
                         std::span<FseLiteralEntry, kLiteralStates> table);
bool buildValueDecoder(std::span<const std::uint16_t> frequencies, SymbolRanges ranges,
                       std::span<FseValueEntry> table);

// Frequencies must add up to the table's state count.
void buildEncoder(std::span<const std::uint16_t> frequencies, int stateCount,
                  std::span<FseEncoderEntry> table);

// Scales symbol counts to frequencies that add up to stateCount, keeping every symbol that
// occurs at 1 or more; all zero when no symbol occurs.
void normalizeFrequencies(std::span<const std::uint32_t> counts, int stateCount,
                          std::span<std::uint16_t> frequencies);

// Encodes a symbol: pushes the state's bits and moves to the state that holds the symbol.
template <class Writer>
inline void fseEncode(std::uint32_t& state, const FseEncoderEntry& entry, int stateCount,
                      Writer& writer) {
  const int bits = entry.bits - (state < entry.threshold ? 1 : 0);
  writer.push(state & ((1u << bits) - 1), bits);
  state = static_cast<std::uint32_t>(entry.offset +
                                     static_cast<std::int32_t>((state + stateCount) >> bits));
}

}  // namespace lumatel::lzfse
