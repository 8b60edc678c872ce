// The destination a stream is decoded into, and the match copy that fills it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

struct DecodeOutput {
  std::uint8_t* begin;
  std::size_t capacity;
  std::size_t size;
};

// Appends length bytes repeated from distance bytes back. The caller has checked that
// 1 ≤ distance ≤ out.size and that the bytes fit the capacity. With 16 bytes to spare the copy
// goes by whole words (which may write up to 15 bytes past the match, inside the capacity).
inline void appendMatch(DecodeOutput& out, std::size_t distance, std::size_t length) {
  std::uint8_t* to = out.begin + out.size;
  const std::uint8_t* from = to - distance;
  out.size += length;
  if (out.capacity - out.size < 16) {
    for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    return;
  }
  std::uint8_t* const end = to + length;
  if (distance >= 16) {
    for (; to < end; to += 16, from += 16) std::memcpy(to, from, 16);
    return;
  }
  if (distance >= 8) {
    for (; to < end; to += 8, from += 8) std::memcpy(to, from, 8);
    return;
  }
  // A period shorter than a word. Periods of 1, 2 and 4 (runs of one byte, of one pixel) fill a
  // word that repeats; the others copy from the nearest multiple of the period that is at least
  // 8 back, after a few single bytes, which gives the same bytes a word at a time.
  std::uint64_t word;
  switch (distance) {
    case 1:
      word = 0x0101010101010101ull * *from;
      break;
    case 2:
      word = 0x0001000100010001ull * load16(from);
      break;
    case 4:
      word = 0x0000000100000001ull * load32(from);
      break;
    default: {
      const std::size_t wide = distance * ((8 + distance - 1) / distance);
      for (std::size_t i = 0; i < wide - distance; ++i, ++to) {
        if (to == end) return;
        *to = from[i];
      }
      for (from = to - wide; to < end; to += 8, from += 8) std::memcpy(to, from, 8);
      return;
    }
  }
  for (; to < end; to += 8) store64(to, word);
}

}  // namespace lumatel::lzfse
