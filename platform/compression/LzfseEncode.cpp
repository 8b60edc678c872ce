// The stream encoder: a greedy match search over a hash of 4-byte sequences, trying the last
// distance first (runs of equal pixels repeat at 4 bytes), feeding the block encoder.
#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseBlockEncoder.h"

namespace lumatel {

using namespace lzfse;

namespace {

constexpr int kMaxHashBits = 15;
constexpr std::size_t kMinMatch = 4;
// Inputs are searched in independent parts of this size, so positions fit 32 bits.
constexpr std::size_t kSearchPart = std::size_t{1} << 30;

struct EncoderScratch {
  std::vector<std::uint32_t> hashTable = std::vector<std::uint32_t>(std::size_t{1} << kMaxHashBits);
  BlockScratch block;
};

EncoderScratch& encoderScratch() {
  thread_local const auto scratch = std::make_unique<EncoderScratch>();
  return *scratch;
}

inline std::uint32_t hash4(std::uint32_t v, int bits) { return (v * 2654435761u) >> (32 - bits); }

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

void searchMatches(const std::uint8_t* src, std::size_t size, LzfseBlockEncoder& blocks,
                   std::vector<std::uint32_t>& table) {
  const int hashBits = std::clamp(static_cast<int>(std::bit_width(size)) - 3, 8, kMaxHashBits);
  std::fill_n(table.begin(), std::size_t{1} << hashBits, 0);
  std::size_t anchor = 0;
  if (size >= 16) {
    const std::size_t searchEnd = size - 8;
    std::uint32_t previous = 0;
    std::size_t pos = 0;
    while (pos < searchEnd) {
      const std::uint32_t v = load32(src + pos);
      std::uint32_t& slot = table[hash4(v, hashBits)];
      std::size_t candidate = pos;
      std::size_t known = kMinMatch;  // bytes known to match
      const std::uint32_t repeated = previous != 0 ? load32(src + pos - previous) : ~v;
      if (repeated == v) {
        candidate = pos - previous;
      } else if (slot < pos && pos - slot <= kMaxDValue && load32(src + slot) == v) {
        candidate = slot;
      } else if (((repeated ^ v) & 0xffffff) == 0) {
        // Three bytes at the last distance cost little more than its repeat code: pixels
        // that differ from their neighbour in one channel.
        candidate = pos - previous;
        known = 3;
      }
      slot = static_cast<std::uint32_t>(pos);
      if (candidate == pos) {
        // Long literal stretches (noise) are searched more sparsely the longer they get.
        pos += 1 + ((pos - anchor) >> 8);
        continue;
      }
      std::size_t length =
          known + commonLength(src + pos + known, src + candidate + known, src + size);
      while (pos > anchor && candidate > 0 && src[pos - 1] == src[candidate - 1]) {
        --pos;
        --candidate;
        ++length;
      }
      previous = static_cast<std::uint32_t>(pos - candidate);
      blocks.add(src + anchor, pos - anchor, length, previous);
      pos += length;
      anchor = pos;
      if (pos < searchEnd) {
        table[hash4(load32(src + pos - 2), hashBits)] = static_cast<std::uint32_t>(pos - 2);
      }
    }
  }
  blocks.add(src + anchor, size - anchor, 0, 0);
}

}  // namespace

std::size_t lzfseEncode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
  EncoderScratch& scratch = encoderScratch();
  EncodeOutput out(destination.data(), destination.size());
  LzfseBlockEncoder blocks(scratch.block, out);
  for (std::size_t at = 0; at < source.size() && !out.failed(); at += kSearchPart) {
    const std::size_t part = std::min(kSearchPart, source.size() - at);
    searchMatches(source.data() + at, part, blocks, scratch.hashTable);
  }
  blocks.finish();
  std::uint8_t* end = out.reserve(4);
  if (!end) return 0;
  store32(end, kEndOfStreamMagic);
  return out.size();
}

}  // namespace lumatel
