// Reading and writing LZFSE block headers, with the variable-length code of the packed
// frequency tables.
#include "platform/compression/LzfseBlockHeader.h"

namespace lumatel::lzfse {
namespace {

// The packed frequency code, read least significant bit first: 00 → 0, 10 → 1, x01 → 2 + x,
// xx011 → 4 + xx, then escapes 0111 + 4 bits → 8…23 and 1111 + 10 bits → 24…1047.
struct FrequencyCode {
  // Length of the whole code, an escape's payload included. readV2Header also tells the two
  // escapes apart by it, since no other code is 8 or 14 bits long.
  std::uint8_t bits;
  std::uint8_t value;  // for the escapes, the value of the code's first bits is added to it
};
// Indexed by the next five bits of the stream, enough to settle which code comes next. A code
// shorter than that fills every entry that ends in it: index 13 (01101) ends in 101, so it gives 3
// bits and the value 3, whatever the two bits above are.
constexpr std::array<FrequencyCode, 32> kFrequencyCodes = [] {
  std::array<FrequencyCode, 32> codes{};
  for (int b = 0; b < 32; ++b) {
    if ((b & 1) == 0) {
      codes[b] = {2, static_cast<std::uint8_t>((b >> 1) & 1)};
    } else if ((b & 3) == 1) {
      codes[b] = {3, static_cast<std::uint8_t>(2 + ((b >> 2) & 1))};
    } else if ((b & 7) == 3) {
      codes[b] = {5, static_cast<std::uint8_t>(4 + ((b >> 3) & 3))};
    } else if ((b & 15) == 7) {
      codes[b] = {8, 8};
    } else {
      codes[b] = {14, 24};
    }
  }
  return codes;
}();

struct CodedFrequency {
  std::uint32_t code;
  int bits;
};

// The inverse of kFrequencyCodes, prefix in the low bits and payload above: 30 becomes 15 | 6 << 4
// = 111 in 14 bits. Values must not exceed 1047, or the payload would run into the code that
// follows.
CodedFrequency codeFrequency(std::uint32_t value) {
  if (value < 2) return {value << 1, 2};
  if (value < 4) return {1 | ((value - 2) << 2), 3};
  if (value < 8) return {3 | ((value - 4) << 3), 5};
  if (value < 24) return {7 | ((value - 8) << 4), 8};
  return {15 | ((value - 24) << 4), 14};
}

// The mask is built in 64 bits because count goes up to 32 here, a shift that a 32-bit 1 does not
// allow.
std::uint32_t field(std::uint64_t word, int first, int count) {
  return static_cast<std::uint32_t>((word >> first) & ((std::uint64_t{1} << count) - 1));
}

// The checks both header forms share.
bool inRange(const LzfseBlockHeader& h) {
  // The decoder's literal buffer is sized from kLiteralsPerBlock and its loop does not check
  // again, so this bound keeps its stores inside.
  if (h.literalCount > kLiteralsPerBlock || h.matchCount > kMatchesPerBlock) return false;
  if (h.literalBits < -7 || h.literalBits > 0 || h.lmdBits < -7 || h.lmdBits > 0) return false;
  // The decoder looks up its first table entries with these states directly, so each must be below
  // its table's size.
  for (const std::uint16_t s : h.literalStates) {
    if (s >= kLiteralStates) return false;
  }
  return h.lState < kLStates && h.mState < kMStates && h.dState < kDStates;
}

// The payload must lie within the block.
std::optional<ParsedBlockHeader> checked(const LzfseBlockHeader& header, std::size_t headerBytes,
                                         std::size_t blockBytes) {
  if (!inRange(header)) return std::nullopt;
  // Summed in 64 bits, as two 32-bit lengths from a v1 header could wrap round to a small total.
  // Bytes left after the payload are accepted: the span may run on past this block.
  const std::uint64_t end =
      std::uint64_t{headerBytes} + header.literalPayloadBytes + header.lmdPayloadBytes;
  if (end > blockBytes) return std::nullopt;
  return ParsedBlockHeader{header, headerBytes};
}

}  // namespace

// Fields lie at fixed offsets and the frequencies are plain 16-bit values. The magic is not looked
// at, so the caller must already know the block's form; the frequencies' sums are tested only when
// the decoding tables are built.
std::optional<ParsedBlockHeader> readV1Header(std::span<const std::uint8_t> block) {
  if (block.size() < kV1HeaderBytes) return std::nullopt;
  const std::uint8_t* p = block.data();
  LzfseBlockHeader h;
  h.rawBytes = load32(p + 4);
  const std::uint32_t payloadBytes = load32(p + 8);
  h.literalCount = load32(p + 12);
  h.matchCount = load32(p + 16);
  h.literalPayloadBytes = load32(p + 20);
  h.lmdPayloadBytes = load32(p + 24);
  h.literalBits = static_cast<std::int32_t>(load32(p + 28));
  for (int i = 0; i < 4; ++i) h.literalStates[i] = load16(p + 32 + 2 * i);
  h.lmdBits = static_cast<std::int32_t>(load32(p + 40));
  h.lState = load16(p + 44);
  h.mState = load16(p + 46);
  h.dState = load16(p + 48);
  for (int i = 0; i < kFrequencyCount; ++i) h.frequencies[i] = load16(p + 50 + 2 * i);
  if (std::uint64_t{h.literalPayloadBytes} + h.lmdPayloadBytes != payloadBytes) return std::nullopt;
  return checked(h, kV1HeaderBytes, block.size());
}

std::optional<ParsedBlockHeader> readV2Header(std::span<const std::uint8_t> block) {
  if (block.size() < kV2FixedHeaderBytes) return std::nullopt;
  const std::uint8_t* p = block.data();
  const std::uint64_t w0 = load64(p + 8);
  const std::uint64_t w1 = load64(p + 16);
  const std::uint64_t w2 = load64(p + 24);
  LzfseBlockHeader h;
  h.rawBytes = load32(p + 4);
  h.literalCount = field(w0, 0, 20);
  h.literalPayloadBytes = field(w0, 20, 20);
  h.matchCount = field(w0, 40, 20);
  // Stored with 7 added, so that -7…0 fits three unsigned bits: a stored 5 means -2.
  h.literalBits = static_cast<int>(field(w0, 60, 3)) - 7;
  for (int i = 0; i < 4; ++i)
    h.literalStates[i] = static_cast<std::uint16_t>(field(w1, 10 * i, 10));
  h.lmdPayloadBytes = field(w1, 40, 20);
  h.lmdBits = static_cast<int>(field(w1, 60, 3)) - 7;
  const std::size_t headerBytes = field(w2, 0, 32);
  h.lState = static_cast<std::uint16_t>(field(w2, 32, 10));
  h.mState = static_cast<std::uint16_t>(field(w2, 42, 10));
  h.dState = static_cast<std::uint16_t>(field(w2, 52, 10));
  // The lower bound keeps the subtraction in the final length check from wrapping; the upper one
  // keeps the loop's reads inside the block.
  if (headerBytes < kV2FixedHeaderBytes || headerBytes > block.size()) return std::nullopt;

  // The frequency code fills the rest of the header exactly, up to its last partial byte.
  const std::uint8_t* in = p + kV2FixedHeaderBytes;
  const std::uint8_t* const end = p + headerBytes;
  std::uint64_t accumulator = 0;
  int bitCount = 0;
  std::uint64_t usedBits = 0;
  for (int i = 0; i < kFrequencyCount; ++i) {
    // At 56 bits one more byte still fits the 64-bit accumulator. Until the input ends this leaves
    // at least 57 bits, well over the longest code's 14.
    while (bitCount <= 56 && in < end) {
      accumulator |= std::uint64_t{*in++} << bitCount;
      bitCount += 8;
    }
    const FrequencyCode code = kFrequencyCodes[accumulator & 31];
    // Near the end the lookup may have seen zeros above the last real bits; a code that needs more
    // bits than remain means a truncated table.
    if (code.bits > bitCount) return std::nullopt;
    std::uint32_t value = code.value;
    // An escape's payload starts above its four prefix bits: 111 looks up {14, 24}, its payload is
    // 6, and the value is 30.
    if (code.bits == 8) value += field(accumulator, 4, 4);
    if (code.bits == 14) value += field(accumulator, 4, 10);
    h.frequencies[i] = static_cast<std::uint16_t>(value);
    accumulator >>= code.bits;
    bitCount -= code.bits;
    usedBits += code.bits;
  }
  // Refuses whole surplus bytes: 45 used bits must take exactly 6 bytes. Spare bits in the last
  // byte are not examined.
  if ((usedBits + 7) / 8 != headerBytes - kV2FixedHeaderBytes) return std::nullopt;
  return checked(h, headerBytes, block.size());
}

// The encoder calls this before writing anything, to weigh the block against a raw one and reserve
// its space, so it must agree with writeV2Header to the byte.
std::size_t v2HeaderBytes(const LzfseBlockHeader& header) {
  std::size_t bits = 0;
  for (const std::uint16_t f : header.frequencies) bits += codeFrequency(f).bits;
  return kV2FixedHeaderBytes + (bits + 7) / 8;
}

// Needs v2HeaderBytes(h) bytes at out. Fields are combined without masking, so each must already
// fit its width, or it would spill into its neighbour.
void writeV2Header(const LzfseBlockHeader& h, std::uint8_t* out) {
  const std::size_t headerBytes = v2HeaderBytes(h);
  const auto bits = [](int value) { return static_cast<std::uint64_t>(value + 7); };
  store32(out, kV2Magic);
  store32(out + 4, h.rawBytes);
  store64(out + 8, std::uint64_t{h.literalCount} | std::uint64_t{h.literalPayloadBytes} << 20 |
                       std::uint64_t{h.matchCount} << 40 | bits(h.literalBits) << 60);
  store64(out + 16, std::uint64_t{h.literalStates[0]} | std::uint64_t{h.literalStates[1]} << 10 |
                        std::uint64_t{h.literalStates[2]} << 20 |
                        std::uint64_t{h.literalStates[3]} << 30 |
                        std::uint64_t{h.lmdPayloadBytes} << 40 | bits(h.lmdBits) << 60);
  store64(out + 24, std::uint64_t{headerBytes} | std::uint64_t{h.lState} << 32 |
                        std::uint64_t{h.mState} << 42 | std::uint64_t{h.dState} << 52);

  std::uint8_t* p = out + kV2FixedHeaderBytes;
  std::uint64_t accumulator = 0;
  int bitCount = 0;
  for (const std::uint16_t f : h.frequencies) {
    const CodedFrequency coded = codeFrequency(f);
    accumulator |= std::uint64_t{coded.code} << bitCount;
    bitCount += coded.bits;
    // At most 7 bits stay pending, so the next code always fits the accumulator.
    while (bitCount >= 8) {
      *p++ = static_cast<std::uint8_t>(accumulator);
      accumulator >>= 8;
      bitCount -= 8;
    }
  }
  // When the codes end on a byte boundary nothing is left to store, and p already points past the
  // header.
  if (bitCount > 0) *p = static_cast<std::uint8_t>(accumulator);
}

}  // namespace lumatel::lzfse
