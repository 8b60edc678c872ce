// The destination a stream is decoded into, and the match copy that fills it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumatel::lzfse {

struct DecodeOutput {
  std::uint8_t* begin;
  std::size_t capacity;
  std::size_t size;
};

// Appends length bytes repeated from distance bytes back. The caller has checked that
// 1 ≤ distance ≤ out.size and that the bytes fit the capacity. With 8 bytes to spare the copy
// goes by whole words (which may write a few bytes past the match, inside the capacity).
inline void appendMatch(DecodeOutput& out, std::size_t distance, std::size_t length) {
  std::uint8_t* dst = out.begin + out.size;
  const std::uint8_t* src = dst - distance;
  out.size += length;
  if (out.capacity - out.size < 8) {
    for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
    return;
  }
  std::uint8_t* to = dst;
  std::uint8_t* const end = dst + length;
  if (distance < 8) {
    // A period shorter than a word: after a few single bytes, copying from the nearest multiple
    // of the period that is at least 8 back gives the same bytes a word at a time.
    const std::size_t wide = distance * ((8 + distance - 1) / distance);
    for (std::size_t i = 0; i < wide - distance; ++i, ++to) {
      if (to == end) return;
      *to = src[i];
    }
    src = to - wide;  // dst - distance
  }
  for (; to < end; to += 8, src += 8) std::memcpy(to, src, 8);
}

}  // namespace lumatel::lzfse
