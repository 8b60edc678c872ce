// The bit streams of an LZFSE block's payload: written forwards in little-endian order and
// read backwards from the end, so the last bits written are the first bits read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

// The n low bits set, for n in 0…32: a load is cheaper in the decoding loops than a shift by a
// variable count.
inline constexpr std::array<std::uint32_t, 33> kLowBits = [] {
  std::array<std::uint32_t, 33> masks{};
  for (int n = 0; n < 32; ++n) masks[n] = (1u << n) - 1;
  masks[32] = ~0u;
  return masks;
}();

// Reads a payload stream from its end towards its start. The stream's last byte holds 8 + bits
// valid low bits (bits in -7…0) and zeros above them. Once the real bytes are used up, refills
// add zero bits below them; reading any of those is an overrun, which `overran()` reports after
// the fact, so the hot loops need no check per symbol.
class BackwardBitReader {
 public:
  // The largest number of bits one refill guarantees: 56 valid bits are always present after it.
  static constexpr int kGuaranteedBits = 56;

  // False when the final-byte count does not fit the stream: out of range, not 0 for an empty
  // stream, or with a set bit above the valid ones.
  bool start(const std::uint8_t* begin, std::size_t size, int finalBits) {
    begin_ = begin;
    cursor_ = begin + size;
    accumulator_ = 0;
    bitCount_ = 0;
    paddingBits_ = 0;
    if (finalBits < -7 || finalBits > 0) return false;
    if (size == 0) {
      if (finalBits != 0) return false;
    } else {
      const int valid = 8 + finalBits;
      const std::uint32_t last = *--cursor_;
      if (last >> valid) return false;
      accumulator_ = last;
      bitCount_ = valid;
    }
    refill();
    return true;
  }

  // Tops the accumulator up to at least 56 bits, with whole bytes.
  void refill() {
    const int bytes = (63 - bitCount_) >> 3;
    if (bytes == 0) return;
    if (cursor_ - begin_ >= 8) {
      const std::uint64_t word = load64(cursor_ - 8);
      cursor_ -= bytes;
      accumulator_ = (accumulator_ << (8 * bytes)) | (word >> (64 - 8 * bytes));
      bitCount_ += 8 * bytes;
      return;
    }
    for (int i = 0; i < bytes; ++i) {
      std::uint64_t byte = 0;
      if (cursor_ > begin_) {
        byte = *--cursor_;
      } else {
        paddingBits_ += 8;
      }
      accumulator_ = (accumulator_ << 8) | byte;
    }
    bitCount_ += 8 * bytes;
  }

  // The next n bits (n ≤ 32 and ≤ the bits present), most significant first. Bits already read
  // stay above bitCount_ until a refill shifts them out; masking the result keeps them out, and
  // leaves the four literal states free of a chain through the accumulator.
  std::uint32_t pull(int n) {
    bitCount_ -= n;
    return static_cast<std::uint32_t>(accumulator_ >> bitCount_) & kLowBits[n];
  }

  // True when reading went below the stream's first byte.
  bool overran() const { return bitCount_ < paddingBits_; }

 private:
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* cursor_ = nullptr;
  std::uint64_t accumulator_ = 0;
  int bitCount_ = 0;
  int paddingBits_ = 0;
};

// Writes a payload stream forwards into a buffer that has room for the whole stream plus
// 8 bytes: flushes store a whole word and advance by the complete bytes in it.
class ForwardBitWriter {
 public:
  explicit ForwardBitWriter(std::uint8_t* out) : begin_(out), out_(out) {}

  // Adds the n low bits of value (n + the pending bits ≤ 64 between flushes).
  void push(std::uint64_t value, int n) {
    accumulator_ |= value << bitCount_;
    bitCount_ += n;
  }

  void flush() {
    store64(out_, accumulator_);
    const int bytes = bitCount_ >> 3;
    out_ += bytes;
    bitCount_ -= 8 * bytes;
    accumulator_ = bytes == 8 ? 0 : accumulator_ >> (8 * bytes);
  }

  // Writes the last partial byte; returns the final-byte count (-7…0) the reader starts from.
  int finish() {
    store64(out_, accumulator_);
    const int bytes = (bitCount_ + 7) >> 3;
    out_ += bytes;
    const int finalBits = bitCount_ - 8 * bytes;
    accumulator_ = 0;
    bitCount_ = 0;
    return finalBits;
  }

  std::size_t size() const { return static_cast<std::size_t>(out_ - begin_); }

 private:
  std::uint8_t* begin_;
  std::uint8_t* out_;
  std::uint64_t accumulator_ = 0;
  int bitCount_ = 0;
};

}  // namespace lumatel::lzfse
