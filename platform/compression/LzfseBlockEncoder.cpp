// Writing LZFSE v2 blocks: the symbols' histograms, their normalised tables, then the literal
// and L/M/D streams encoded from the last symbol back to the first.
#include "platform/compression/LzfseBlockEncoder.h"

#include <algorithm>
#include <bit>

#include "platform/compression/FseBitStream.h"
#include "platform/compression/LzfseBlockHeader.h"

namespace lumatel::lzfse {
namespace {

template <std::size_t Values, std::size_t Symbols>
constexpr std::array<std::uint8_t, Values> symbolsOf(
    const std::array<std::uint32_t, Symbols>& base) {
  std::array<std::uint8_t, Values> symbols{};
  std::size_t symbol = 0;
  for (std::size_t value = 0; value < Values; ++value) {
    while (symbol + 1 < Symbols && value >= base[symbol + 1]) ++symbol;
    symbols[value] = static_cast<std::uint8_t>(symbol);
  }
  return symbols;
}
constexpr auto kLSymbolOf = symbolsOf<kMaxLValue + 1>(kLBase);
constexpr auto kMSymbolOf = symbolsOf<kMaxMValue + 1>(kMBase);

// Group g of the D symbols covers [2^(g+2) - 4, 2^(g+3) - 4) in four equal parts.
inline int dSymbolOf(std::uint32_t d) {
  const int group = std::bit_width(d + 4) - 3;
  return 4 * group + static_cast<int>(((d + 4) >> group) & 3);
}

// Pushes a value's extra bits, then the symbol's state bits (the reader takes them in the
// opposite order).
template <class Writer>
inline void encodeValue(std::uint32_t value, int symbol, SymbolRanges ranges,
                        const FseEncoderEntry* table, int stateCount, std::uint32_t& state,
                        Writer& out) {
  out.push(value - ranges.base[symbol], ranges.extraBits[symbol]);
  fseEncode(state, table[symbol], stateCount, out);
}

}  // namespace

void LzfseBlockEncoder::add(const std::uint8_t* literals, std::size_t literalCount,
                            std::size_t matchLength, std::uint32_t distance) {
  const std::uint8_t* at = literals;  // the source of the next triple's bytes
  while (literalCount > 0 || matchLength > 0) {
    if (matchCount_ == kMatchesPerBlock ||
        (literalCount > 0 && literalCount_ == kLiteralsPerBlock)) {
      flushBlock();
    }
    const std::size_t room = kLiteralsPerBlock - literalCount_;
    const auto l =
        static_cast<std::uint32_t>(std::min({literalCount, room, std::size_t{kMaxLValue}}));
    // Literals beyond what one triple carries go with an empty match, whose distance repeats
    // the last one (or is 1, always within the literals just written).
    const std::uint32_t emptyMatchDistance = previousDistance_ != 0 ? previousDistance_ : 1;
    const auto m = l < literalCount
                       ? 0
                       : static_cast<std::uint32_t>(std::min(matchLength, std::size_t{kMaxMValue}));
    addTriple(at, l, m, m > 0 ? distance : emptyMatchDistance);
    at += l + m;
    literalCount -= l;
    matchLength -= m;
  }
}

void LzfseBlockEncoder::addTriple(const std::uint8_t* bytes, std::uint32_t l, std::uint32_t m,
                                  std::uint32_t d) {
  if (rawBytes_ == 0) blockSource_ = bytes;
  std::memcpy(s_.literals.data() + literalCount_, bytes, l);
  literalCount_ += l;
  s_.l[matchCount_] = static_cast<std::uint16_t>(l);
  s_.m[matchCount_] = static_cast<std::uint16_t>(m);
  s_.d[matchCount_] = d == previousDistance_ ? 0 : d;
  ++matchCount_;
  previousDistance_ = d;
  rawBytes_ += l + m;
}

void LzfseBlockEncoder::flushBlock() {
  if (rawBytes_ > 0 && !out_.failed()) writeLzfseBlock();
  rawBytes_ = 0;
  literalCount_ = 0;
  matchCount_ = 0;
  previousDistance_ = 0;
}

void LzfseBlockEncoder::writeLzfseBlock() {
  LzfseBlockHeader h;
  h.rawBytes = rawBytes_;
  h.matchCount = matchCount_;

  // The literals are read four at a time: pad them with copies of the last one.
  std::uint32_t literalCount = literalCount_;
  const std::uint8_t padding = literalCount > 0 ? s_.literals[literalCount - 1] : 0;
  while (literalCount % 4 != 0) s_.literals[literalCount++] = padding;
  h.literalCount = literalCount;

  std::array<std::uint32_t, kFrequencyCount> counts{};
  std::uint32_t* lCounts = counts.data();
  std::uint32_t* mCounts = lCounts + kLSymbols;
  std::uint32_t* dCounts = mCounts + kMSymbols;
  std::uint32_t* literalCounts = dCounts + kDSymbols;
  for (std::uint32_t i = 0; i < literalCount; ++i) ++literalCounts[s_.literals[i]];
  for (std::uint32_t i = 0; i < matchCount_; ++i) {
    ++lCounts[kLSymbolOf[s_.l[i]]];
    ++mCounts[kMSymbolOf[s_.m[i]]];
    ++dCounts[dSymbolOf(s_.d[i])];
  }
  std::uint16_t* lFreq = h.frequencies.data();
  std::uint16_t* mFreq = lFreq + kLSymbols;
  std::uint16_t* dFreq = mFreq + kMSymbols;
  std::uint16_t* literalFreq = dFreq + kDSymbols;
  normalizeFrequencies({lCounts, kLSymbols}, kLStates, {lFreq, kLSymbols});
  normalizeFrequencies({mCounts, kMSymbols}, kMStates, {mFreq, kMSymbols});
  normalizeFrequencies({dCounts, kDSymbols}, kDStates, {dFreq, kDSymbols});
  normalizeFrequencies({literalCounts, kLiteralSymbols}, kLiteralStates,
                       {literalFreq, kLiteralSymbols});
  buildEncoder({literalFreq, kLiteralSymbols}, kLiteralStates, s_.literalEncoder);
  buildEncoder({lFreq, kLSymbols}, kLStates, s_.lEncoder);
  buildEncoder({mFreq, kMSymbols}, kMStates, s_.mEncoder);
  buildEncoder({dFreq, kDSymbols}, kDStates, s_.dEncoder);

  ForwardBitWriter literals(s_.literalStream.data());
  std::array<std::uint32_t, 4> literalState{};
  const FseEncoderEntry* literalTable = s_.literalEncoder.data();
  for (std::uint32_t i = literalCount; i > 0; i -= 4) {
    fseEncode(literalState[3], literalTable[s_.literals[i - 1]], kLiteralStates, literals);
    fseEncode(literalState[2], literalTable[s_.literals[i - 2]], kLiteralStates, literals);
    fseEncode(literalState[1], literalTable[s_.literals[i - 3]], kLiteralStates, literals);
    fseEncode(literalState[0], literalTable[s_.literals[i - 4]], kLiteralStates, literals);
    literals.flush();
  }
  h.literalBits = literals.finish();
  h.literalPayloadBytes = static_cast<std::uint32_t>(literals.size());
  for (int i = 0; i < 4; ++i) h.literalStates[i] = static_cast<std::uint16_t>(literalState[i]);

  // The L/M/D stream opens with 8 zero bytes, as in every stream of the reference encoder:
  // a decoder that refills a whole word at a time may count on them. The reference's literal
  // streams go without, so decoders must cope with that there.
  std::fill_n(s_.lmdStream.begin(), 8, 0);
  ForwardBitWriter lmd(s_.lmdStream.data() + 8);
  std::uint32_t lState = 0;
  std::uint32_t mState = 0;
  std::uint32_t dState = 0;
  for (std::uint32_t i = matchCount_; i-- > 0;) {
    encodeValue(s_.d[i], dSymbolOf(s_.d[i]), kDRanges, s_.dEncoder.data(), kDStates, dState, lmd);
    encodeValue(s_.m[i], kMSymbolOf[s_.m[i]], kMRanges, s_.mEncoder.data(), kMStates, mState, lmd);
    encodeValue(s_.l[i], kLSymbolOf[s_.l[i]], kLRanges, s_.lEncoder.data(), kLStates, lState, lmd);
    lmd.flush();
  }
  h.lmdBits = lmd.finish();
  h.lmdPayloadBytes = static_cast<std::uint32_t>(8 + lmd.size());
  h.lState = static_cast<std::uint16_t>(lState);
  h.mState = static_cast<std::uint16_t>(mState);
  h.dState = static_cast<std::uint16_t>(dState);

  const std::size_t headerBytes = v2HeaderBytes(h);
  const std::size_t blockBytes = headerBytes + h.literalPayloadBytes + h.lmdPayloadBytes;
  if (blockBytes >= kRawHeaderBytes + rawBytes_) {
    out_.appendRaw(blockSource_, rawBytes_);
    return;
  }
  std::uint8_t* p = out_.reserve(blockBytes);
  if (!p) return;
  writeV2Header(h, p);
  std::memcpy(p + headerBytes, s_.literalStream.data(), h.literalPayloadBytes);
  std::memcpy(p + headerBytes + h.literalPayloadBytes, s_.lmdStream.data(), h.lmdPayloadBytes);
}

}  // namespace lumatel::lzfse
