// Finding matches for the encoder: the previous distance, the last place the same 4 bytes
// were seen and the last place the same 8 bytes were seen, each weighed by what it would save.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/compression/LzfseFormat.h"

namespace lumatel::lzfse {

// The length of the common prefix of a and b (b before a), up to end.
inline std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b,
                                const std::uint8_t* end) {
  const std::uint8_t* const start = a;
  while (end - a >= 8) {
    const std::uint64_t diff = load64(a) ^ load64(b);
    if (diff != 0) return static_cast<std::size_t>(a - start) + std::countr_zero(diff) / 8;
    a += 8;
    b += 8;
  }
  while (a < end && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<std::size_t>(a - start);
}

// What coding length bytes as a match at distance (0: the previous distance) instead of as
// literals is expected to save, in sixteenths of a bit. The costs are those of photographic
// tiles: 6.5 bits a literal, about 3 bits for the triple's L symbol and for a short M (4 and
// the extra bits for a long one), 2 bits for a repeated distance and 5 bits and the extra bits
// for a new one. Short matches far back come out at a loss and stay literals.
inline constexpr int kLiteralCost = 104;

inline int matchGain(std::size_t length, std::uint32_t distance) {
  constexpr int kLSymbol = 48;
  const int mBits = length < 16    ? 3
                    : length < 24  ? 4 + 3
                    : length < 56  ? 4 + 5
                    : length < 312 ? 4 + 8
                                   : 4 + 11;
  const int dBits = distance == 0 ? 2 : 2 + static_cast<int>(std::bit_width(distance + 4));
  return static_cast<int>(length) * kLiteralCost - kLSymbol - 16 * (mBits + dBits);
}

struct FoundMatch {
  std::size_t from = 0;  // where the repeated bytes start
  std::size_t length = 0;
  int gain = 0;  // not above 0 when there is no match worth taking
};

class MatchFinder {
 public:
  // Empties the tables, sized for a source of size bytes (positions must fit 32 bits).
  void reset(std::size_t size) {
    // About one slot for every two positions of a tile: hash collisions, not age, are what
    // loses most candidates in photographs.
    shortBits_ = std::clamp(static_cast<int>(std::bit_width(size)) - 2, 8, kMaxShortBits);
    longBits_ = shortBits_ - 2;
    shortTable_.assign(std::size_t{1} << shortBits_, ShortSlot{0, kEmpty});
    longTable_.assign(std::size_t{1} << longBits_, LongSlot{0, kEmpty});
  }

  // Fetches the slots of the 8 bytes at p ahead of their use.
  void prefetch(const std::uint8_t* p) const {
    const std::uint64_t v = load64(p);
    __builtin_prefetch(&shortTable_[shortHash(static_cast<std::uint32_t>(v))]);
    __builtin_prefetch(&longTable_[longHash(v)]);
  }

  // The best match for the bytes at src + pos (8 of them readable), then records pos as the
  // latest place of its 4 and 8 bytes. previous is the last distance taken, 0 for none.
  FoundMatch findAndInsert(const std::uint8_t* src, const std::uint8_t* end, std::size_t pos,
                           std::uint32_t previous) {
    const std::uint64_t v8 = load64(src + pos);
    const auto v = static_cast<std::uint32_t>(v8);
    const auto high = static_cast<std::uint32_t>(v8 >> 32);
    ShortSlot& shortSlot = shortTable_[shortHash(v)];
    LongSlot& longSlot = longTable_[longHash(v8)];
    FoundMatch best;
    if (previous != 0) {
      // Three bytes at the previous distance cost little more than its repeat code: pixels
      // that differ from their neighbour in one channel.
      const std::uint32_t repeated = load32(src + pos - previous);
      if (((repeated ^ v) & 0xffffff) == 0) {
        best.from = pos - previous;
        best.length = repeated == v ? 4 + commonLength(src + pos + 4, src + best.from + 4, end) : 3;
        best.gain = matchGain(best.length, 0);
      }
    }
    const auto consider = [&](std::size_t from, std::size_t known) {
      const std::size_t distance = pos - from;
      if (distance > kMaxDValue || distance == previous) return;
      const std::size_t length = known + commonLength(src + pos + known, src + from + known, end);
      const int gain = matchGain(length, static_cast<std::uint32_t>(distance));
      if (gain > best.gain) best = {from, length, gain};
    };
    const std::uint32_t shortFrom = shortSlot.position;
    if (shortSlot.bytes == v && shortFrom < pos) consider(shortFrom, 4);
    // The 8-byte table finds what the 4-byte one lost to a nearer but shorter repeat.
    const std::uint32_t longFrom = longSlot.position;
    if (best.length < kLongEnough && longSlot.highBytes == high && longFrom < pos &&
        longFrom != shortFrom && load32(src + longFrom) == v) {
      consider(longFrom, 8);
    }
    shortSlot = {v, static_cast<std::uint32_t>(pos)};
    longSlot = {high, static_cast<std::uint32_t>(pos)};
    return best;
  }

  void insert(const std::uint8_t* src, std::size_t pos) {
    const std::uint64_t v8 = load64(src + pos);
    const auto v = static_cast<std::uint32_t>(v8);
    shortTable_[shortHash(v)] = {v, static_cast<std::uint32_t>(pos)};
    longTable_[longHash(v8)] = {static_cast<std::uint32_t>(v8 >> 32),
                                static_cast<std::uint32_t>(pos)};
  }

 private:
  static constexpr int kMaxShortBits = 17;
  static constexpr std::uint32_t kEmpty = 0xffffffff;  // never before a position
  static constexpr std::size_t kLongEnough = 16;

  // The bytes are kept beside the position so that most misses cost no read of the source.
  struct ShortSlot {
    std::uint32_t bytes;
    std::uint32_t position;
  };
  struct LongSlot {
    std::uint32_t highBytes;  // the last 4 of the 8; the first 4 are read back
    std::uint32_t position;
  };

  std::size_t shortHash(std::uint32_t v) const { return (v * 2654435761u) >> (32 - shortBits_); }
  std::size_t longHash(std::uint64_t v) const {
    return static_cast<std::size_t>((v * 0x9e3779b97f4a7c15ull) >> (64 - longBits_));
  }

  int shortBits_ = 8;
  int longBits_ = 6;
  std::vector<ShortSlot> shortTable_;
  std::vector<LongSlot> longTable_;
};

}  // namespace lumatel::lzfse
