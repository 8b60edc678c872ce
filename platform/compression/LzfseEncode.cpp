// The stream encoder: a lazy match search (a match is put off by a byte when the next
// position starts a better one) feeding the block encoder.
#include <algorithm>
#include <memory>

#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseBlockEncoder.h"
#include "platform/compression/LzfseMatchFinder.h"

namespace lumatel {

using namespace lzfse;

namespace {

// Inputs are searched in independent parts of this size, so positions fit 32 bits.
constexpr std::size_t kSearchPart = std::size_t{1} << 30;
// A match at least this long is taken without looking at the next position.
constexpr std::size_t kLazyLength = 32;
// How far ahead the table slots are fetched: a few positions hide most of the wait.
constexpr std::size_t kPrefetchAhead = 4;

struct EncoderScratch {
  MatchFinder finder;
  BlockScratch block;
};

EncoderScratch& encoderScratch() {
  thread_local const auto scratch = std::make_unique<EncoderScratch>();
  return *scratch;
}

void searchMatches(const std::uint8_t* src, std::size_t size, LzfseBlockEncoder& blocks,
                   MatchFinder& finder) {
  std::size_t anchor = 0;  // the first byte not yet given to the block encoder
  if (size >= 16) {
    finder.reset(size);
    const std::uint8_t* const end = src + size;
    const std::size_t searchEnd = size - 8;  // every search reads 8 bytes
    std::uint32_t previous = 0;
    std::size_t pos = 0;
    while (pos < searchEnd) {
      if (pos + kPrefetchAhead < searchEnd) finder.prefetch(src + pos + kPrefetchAhead);
      FoundMatch match = finder.findAndInsert(src, end, pos, previous);
      if (match.gain <= 0) {
        // Long literal stretches (noise) are searched more sparsely the longer they get.
        pos += 1 + ((pos - anchor) >> 8);
        continue;
      }
      if (match.length < kLazyLength && pos + 1 < searchEnd) {
        // The later match also pays for the literal it leaves before it.
        const FoundMatch next = finder.findAndInsert(src, end, pos + 1, previous);
        if (next.gain > match.gain + kLiteralCost) {
          match = next;
          ++pos;
        }
      }
      std::size_t from = match.from;
      std::size_t length = match.length;
      while (pos > anchor && from > 0 && src[pos - 1] == src[from - 1]) {
        --pos;
        --from;
        ++length;
      }
      previous = static_cast<std::uint32_t>(pos - from);
      blocks.add(src + anchor, pos - anchor, length, previous);
      pos += length;
      anchor = pos;
      // The match's last positions, so that the next match can start just before its end.
      for (const std::size_t back : {std::size_t{2}, std::size_t{1}}) {
        if (pos - back < searchEnd) finder.insert(src, pos - back);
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
    searchMatches(source.data() + at, part, blocks, scratch.finder);
  }
  blocks.finish();
  std::uint8_t* end = out.reserve(4);
  if (!end) return 0;
  store32(end, kEndOfStreamMagic);
  return out.size();
}

}  // namespace lumatel
