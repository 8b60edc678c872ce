// The LZFSE block decoder: four interleaved literal streams, then the L/M/D triples, each a
// literal run followed by a match, executed as they are read.
#include "platform/compression/LzfseBlockDecoder.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/compression/FseBitStream.h"
#include "platform/compression/FseTables.h"

namespace lumatel::lzfse {
namespace {

// The tables and literals of one block: reused by every block a thread decodes.
struct DecoderScratch {
  std::array<FseLiteralEntry, kLiteralStates> literalTable;
  std::array<FseValueEntry, kLStates> lTable;
  std::array<FseValueEntry, kMStates> mTable;
  std::array<FseValueEntry, kDStates> dTable;
  // The count rounded up to 4, and room for the copies by whole 16-byte chunks.
  std::array<std::uint8_t, kLiteralsPerBlock + 4 + 16> literals;
};

DecoderScratch& decoderScratch() {
  thread_local const auto scratch = std::make_unique<DecoderScratch>();
  return *scratch;
}

bool anySymbol(std::span<const std::uint16_t> frequencies) {
  return std::any_of(frequencies.begin(), frequencies.end(), [](std::uint16_t f) { return f; });
}

inline std::uint8_t decodeLiteral(std::uint32_t& state, const FseLiteralEntry* table,
                                  BackwardBitReader& in) {
  const FseLiteralEntry e = table[state];
  state = e.delta + in.pull(e.bits);
  return e.symbol;
}

inline std::uint32_t decodeValue(std::uint32_t& state, const FseValueEntry* table,
                                 BackwardBitReader& in) {
  const FseValueEntry e = table[state];
  const std::uint32_t bits = in.pull(e.totalBits);
  state = e.delta + (bits >> e.valueBits);
  return e.base + (bits & kLowBits[e.valueBits]);
}

bool decodeLiterals(const LzfseBlockHeader& h, std::span<const std::uint8_t> stream,
                    DecoderScratch& s) {
  BackwardBitReader in;
  if (!in.start(stream.data(), stream.size(), h.literalBits)) return false;
  std::uint32_t s0 = h.literalStates[0];
  std::uint32_t s1 = h.literalStates[1];
  std::uint32_t s2 = h.literalStates[2];
  std::uint32_t s3 = h.literalStates[3];
  const FseLiteralEntry* table = s.literalTable.data();
  std::uint8_t* literal = s.literals.data();
  // Four literals take at most 40 bits, so one refill serves a group. They are stored as one
  // word: byte stores could alias everything, and the loop's state would live in memory.
  const std::uint32_t count = h.literalCount;
  for (std::uint32_t i = 0; i < count; i += 4) {
    in.refill();
    std::uint32_t four = decodeLiteral(s0, table, in);
    four |= std::uint32_t{decodeLiteral(s1, table, in)} << 8;
    four |= std::uint32_t{decodeLiteral(s2, table, in)} << 16;
    four |= std::uint32_t{decodeLiteral(s3, table, in)} << 24;
    store32(literal + i, four);
  }
  return !in.overran();
}

}  // namespace

bool decodeLzfseBlock(const LzfseBlockHeader& h, std::span<const std::uint8_t> payload,
                      DecodeOutput& out) {
  DecoderScratch& s = decoderScratch();
  if (!buildLiteralDecoder(h.literalFrequencies(), s.literalTable) ||
      !buildValueDecoder(h.lFrequencies(), kLRanges, s.lTable) ||
      !buildValueDecoder(h.mFrequencies(), kMRanges, s.mTable) ||
      !buildValueDecoder(h.dFrequencies(), kDRanges, s.dTable)) {
    return false;
  }
  if (h.literalCount > 0 && !anySymbol(h.literalFrequencies())) return false;
  if (h.matchCount > 0 && (!anySymbol(h.lFrequencies()) || !anySymbol(h.mFrequencies()) ||
                           !anySymbol(h.dFrequencies()))) {
    return false;
  }
  if (!decodeLiterals(h, payload.first(h.literalPayloadBytes), s)) return false;

  BackwardBitReader in;
  if (!in.start(payload.data() + h.literalPayloadBytes, h.lmdPayloadBytes, h.lmdBits)) {
    return false;
  }
  std::uint32_t lState = h.lState;
  std::uint32_t mState = h.mState;
  std::uint32_t dState = h.dState;
  const std::size_t blockEnd = out.size + h.rawBytes;
  const std::uint8_t* literal = s.literals.data();
  std::uint32_t literalsLeft = h.literalCount;
  std::uint32_t previousDistance = 0;
  const std::uint32_t matchCount = h.matchCount;
  // One triple takes at most 14 + 17 + 23 = 54 bits, so one refill serves it.
  for (std::uint32_t i = 0; i < matchCount; ++i) {
    in.refill();
    const std::uint32_t l = decodeValue(lState, s.lTable.data(), in);
    const std::uint32_t m = decodeValue(mState, s.mTable.data(), in);
    std::uint32_t d = decodeValue(dState, s.dTable.data(), in);
    if (d == 0) {
      d = previousDistance;
    } else {
      previousDistance = d;
    }
    if (l > literalsLeft || l + m > blockEnd - out.size) return false;
    std::uint8_t* to = out.begin + out.size;
    if (out.capacity - out.size >= std::size_t{l} + 16) {
      // Most runs are short: whole chunks, the bytes past the run overwritten by what follows.
      for (std::uint32_t j = 0; j < l; j += 16) std::memcpy(to + j, literal + j, 16);
    } else if (l > 0) {
      std::memcpy(to, literal, l);
    }
    out.size += l;
    literal += l;
    literalsLeft -= l;
    if (d == 0 || d > out.size) return false;
    if (m > 0) appendMatch(out, d, m);
  }
  return !in.overran() && out.size == blockEnd;
}

}  // namespace lumatel::lzfse
