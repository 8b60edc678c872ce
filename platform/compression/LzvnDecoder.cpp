// The LZVN opcodes: each gives a literal count L (the literals follow it), a match length M and
// a distance D, which is either in the opcode or the previous one.
#include "platform/compression/LzvnDecoder.h"

#include <array>
#include <cstring>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {
namespace {

enum class Opcode : std::uint8_t {
  smallDistance,     // LLMMMDDD DDDDDDDD
  mediumDistance,    // 101LLMMM DDDDDDMM DDDDDDDD
  largeDistance,     // LLMMM111 DDDDDDDD DDDDDDDD
  previousDistance,  // LLMMM110
  smallMatch,        // 1111MMMM
  largeMatch,        // 11110000 MMMMMMMM
  smallLiteral,      // 1110LLLL
  largeLiteral,      // 11100000 LLLLLLLL
  nop,
  endOfStream,
  undefined,
};

struct OpcodeInfo {
  Opcode kind;
  std::uint8_t bytes;  // the opcode's own bytes, before its literals
};

constexpr OpcodeInfo classify(int op) {
  if (op == 0x06) return {Opcode::endOfStream, 1};
  if (op == 0x0e || op == 0x16) return {Opcode::nop, 1};
  if ((op >= 0x70 && op <= 0x7f) || (op >= 0xd0 && op <= 0xdf)) return {Opcode::undefined, 1};
  if (op >= 0xa0 && op <= 0xbf) return {Opcode::mediumDistance, 3};
  if (op == 0xe0) return {Opcode::largeLiteral, 2};
  if (op > 0xe0 && op <= 0xef) return {Opcode::smallLiteral, 1};
  if (op == 0xf0) return {Opcode::largeMatch, 2};
  if (op > 0xf0) return {Opcode::smallMatch, 1};
  if ((op & 7) == 7) return {Opcode::largeDistance, 3};
  if ((op & 7) == 6) {
    // Without literals this column holds only the end of stream and the no-ops: a match at
    // the previous distance with no literal before it has its own opcodes (1111MMMM).
    if (op < 0x40) return {Opcode::undefined, 1};
    return {Opcode::previousDistance, 1};
  }
  return {Opcode::smallDistance, 2};
}

constexpr std::array<OpcodeInfo, 256> kOpcodes = [] {
  std::array<OpcodeInfo, 256> table{};
  for (int op = 0; op < 256; ++op) table[op] = classify(op);
  return table;
}();

}  // namespace

bool decodeLzvnBlock(std::span<const std::uint8_t> payload, std::uint32_t rawBytes,
                     DecodeOutput& out) {
  const std::uint8_t* p = payload.data();
  const std::uint8_t* const end = p + payload.size();
  const std::size_t blockEnd = out.size + rawBytes;
  std::size_t previous = 0;
  while (p < end) {
    const int op = *p;
    const OpcodeInfo info = kOpcodes[op];
    if (end - p < info.bytes) return false;
    std::size_t literals = 0;
    std::size_t match = 0;
    std::size_t distance = previous;
    switch (info.kind) {
      case Opcode::smallDistance:
        literals = op >> 6;
        match = ((op >> 3) & 7) + 3;
        distance = (static_cast<std::size_t>(op & 7) << 8) | p[1];
        break;
      case Opcode::mediumDistance:
        literals = (op >> 3) & 3;
        match = (((op & 7) << 2) | (p[1] & 3)) + 3;
        distance = (static_cast<std::size_t>(p[2]) << 6) | (p[1] >> 2);
        break;
      case Opcode::largeDistance:
        literals = op >> 6;
        match = ((op >> 3) & 7) + 3;
        distance = load16(p + 1);
        break;
      case Opcode::previousDistance:
        literals = op >> 6;
        match = ((op >> 3) & 7) + 3;
        break;
      case Opcode::smallMatch:
        match = op & 15;
        break;
      case Opcode::largeMatch:
        match = 16 + p[1];
        break;
      case Opcode::smallLiteral:
        literals = op & 15;
        break;
      case Opcode::largeLiteral:
        literals = 16 + p[1];
        break;
      case Opcode::nop:
        break;
      case Opcode::endOfStream:
        return out.size == blockEnd;
      case Opcode::undefined:
        return false;
    }
    p += info.bytes;
    if (literals > 0) {
      if (static_cast<std::size_t>(end - p) < literals || blockEnd - out.size < literals) {
        return false;
      }
      std::memcpy(out.begin + out.size, p, literals);
      out.size += literals;
      p += literals;
    }
    if (match > 0) {
      if (distance == 0 || distance > out.size || blockEnd - out.size < match) return false;
      appendMatch(out, distance, match);
      previous = distance;
    }
  }
  return false;
}

}  // namespace lumatel::lzfse
