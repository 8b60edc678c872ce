// Gathers literal runs and matches into LZFSE blocks within the format's limits, and writes each
// block as LZFSE v2, or raw where that is not smaller.
#pragma once

#include <array>
#include <cstdint>

#include "platform/compression/EncodeOutput.h"
#include "platform/compression/FseTables.h"
#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

// A block's pending content and its coding buffers; large, so kept per thread and reused.
struct BlockScratch {
  std::array<std::uint8_t, kLiteralsPerBlock> literals;
  std::array<std::uint16_t, kMatchesPerBlock> l;
  std::array<std::uint16_t, kMatchesPerBlock> m;
  std::array<std::uint32_t, kMatchesPerBlock> d;  // 0 where the previous distance repeats
  // At most 10 bits a literal or 54 bits a triple (after the L/M/D stream's 8 leading zeros),
  // and the 8 bytes a flush stores past the end.
  std::array<std::uint8_t, kLiteralsPerBlock * 10 / 8 + 8> literalStream;
  std::array<std::uint8_t, 8 + kMatchesPerBlock * 54 / 8 + 8> lmdStream;
  std::array<FseEncoderEntry, kLiteralSymbols> literalEncoder;
  std::array<FseEncoderEntry, kLSymbols> lEncoder;
  std::array<FseEncoderEntry, kMSymbols> mEncoder;
  std::array<FseEncoderEntry, kDSymbols> dEncoder;
};

class LzfseBlockEncoder {
 public:
  LzfseBlockEncoder(BlockScratch& scratch, EncodeOutput& out) : s_(scratch), out_(out) {}

  // The next stretch of the source: literalCount bytes at literals, then matchLength bytes
  // repeated from distance back (1 ≤ distance ≤ kMaxDValue and within what came before).
  void add(const std::uint8_t* literals, std::size_t literalCount, std::size_t matchLength,
           std::uint32_t distance);

  // One triple exactly as given, for streams our search never writes: l ≤ 315 literals from
  // bytes, then m ≤ 2359 bytes (the next ones of bytes) from d back, d written as the repeat
  // code when it equals the block's previous distance. The caller keeps to the block's limits.
  void addTriple(const std::uint8_t* bytes, std::uint32_t l, std::uint32_t m, std::uint32_t d);

  // Writes the pending block; what is added next starts a new one.
  void finish() { flushBlock(); }

 private:
  void flushBlock();
  void writeLzfseBlock();

  BlockScratch& s_;
  EncodeOutput& out_;
  const std::uint8_t* blockSource_ = nullptr;
  std::uint32_t rawBytes_ = 0;
  std::uint32_t literalCount_ = 0;
  std::uint32_t matchCount_ = 0;
  std::uint32_t previousDistance_ = 0;  // within this block; 0 at its start
};

}  // namespace lumatel::lzfse
