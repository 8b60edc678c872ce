// The destination a stream is encoded into: room is asked for before every write, and raw
// blocks that follow one another are written as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

class EncodeOutput {
 public:
  EncodeOutput(std::uint8_t* begin, std::size_t capacity) : begin_(begin), capacity_(capacity) {}

  // Room for n more bytes, or nullptr (and failed() from then on) when they do not fit.
  std::uint8_t* reserve(std::size_t n) {
    rawBlock_ = kNoRawBlock;
    if (failed_ || capacity_ - size_ < n) {
      failed_ = true;
      return nullptr;
    }
    std::uint8_t* p = begin_ + size_;
    size_ += n;
    return p;
  }

  // Stores bytes uncompressed, extending the raw block just written when there is one.
  void appendRaw(const std::uint8_t* bytes, std::uint32_t count) {
    if (rawBlock_ != kNoRawBlock) {
      const std::uint32_t stored = load32(begin_ + rawBlock_ + 4);
      if (count <= std::numeric_limits<std::uint32_t>::max() - stored &&
          capacity_ - size_ >= count) {
        std::memcpy(begin_ + size_, bytes, count);
        size_ += count;
        store32(begin_ + rawBlock_ + 4, stored + count);
        return;
      }
    }
    std::uint8_t* p = reserve(kRawHeaderBytes + std::size_t{count});
    if (!p) return;
    store32(p, kRawMagic);
    store32(p + 4, count);
    std::memcpy(p + kRawHeaderBytes, bytes, count);
    rawBlock_ = static_cast<std::size_t>(p - begin_);
  }

  bool failed() const { return failed_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kNoRawBlock = std::numeric_limits<std::size_t>::max();

  std::uint8_t* begin_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  std::size_t rawBlock_ = kNoRawBlock;  // offset of the last block when it is raw
  bool failed_ = false;
};

}  // namespace lumatel::lzfse
