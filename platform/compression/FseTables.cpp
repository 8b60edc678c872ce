// Building the tANS tables from normalised frequencies, and normalising symbol counts.
#include "platform/compression/FseTables.h"

#include <algorithm>
#include <bit>

namespace lumatel::lzfse {
namespace {

// The shift that brings a frequency f to [states, 2 * states): log2(states) - floor(log2 f).
int stateShift(std::uint32_t frequency, int stateCount) {
  return std::countl_zero(frequency) - std::countl_zero(static_cast<std::uint32_t>(stateCount));
}

// Calls visit(state, symbol, bits, delta) for every state, in order. Symbol s owns f states;
// its j-th state stands for the value f + j, which the next bits scale back to a full state.
template <class Visit>
bool forEachState(std::span<const std::uint16_t> frequencies, int stateCount, Visit visit) {
  int total = 0;
  for (const std::uint16_t f : frequencies) total += f;
  if (total != stateCount) return total == 0;
  int state = 0;
  for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
    const int f = frequencies[symbol];
    if (f == 0) continue;
    const int k = stateShift(static_cast<std::uint32_t>(f), stateCount);
    const int fullStates = ((2 * stateCount) >> k) - f;  // the values that take k bits
    for (int j = 0; j < f; ++j, ++state) {
      if (j < fullStates) {
        visit(state, static_cast<int>(symbol), k, ((f + j) << k) - stateCount);
      } else {
        visit(state, static_cast<int>(symbol), k - 1, (j - fullStates) << (k - 1));
      }
    }
  }
  return true;
}

}  // namespace

bool buildLiteralDecoder(std::span<const std::uint16_t, kLiteralSymbols> frequencies,
                         std::span<FseLiteralEntry, kLiteralStates> table) {
  return forEachState(frequencies, kLiteralStates, [&](int state, int symbol, int bits, int delta) {
    table[state] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(symbol),
                    static_cast<std::uint16_t>(delta)};
  });
}

bool buildValueDecoder(std::span<const std::uint16_t> frequencies, SymbolRanges ranges,
                       std::span<FseValueEntry> table) {
  const int stateCount = static_cast<int>(table.size());
  return forEachState(frequencies, stateCount, [&](int state, int symbol, int bits, int delta) {
    const int extra = ranges.extraBits[symbol];
    table[state] = {static_cast<std::uint8_t>(bits + extra), static_cast<std::uint8_t>(extra),
                    static_cast<std::uint16_t>(delta), ranges.base[symbol]};
  });
}

void buildEncoder(std::span<const std::uint16_t> frequencies, int stateCount,
                  std::span<FseEncoderEntry> table) {
  int start = 0;
  for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
    const int f = frequencies[symbol];
    if (f == 0) {
      table[symbol] = {};
      continue;
    }
    const int k = stateShift(static_cast<std::uint32_t>(f), stateCount);
    table[symbol] = {start - f, static_cast<std::uint16_t>((f << k) - stateCount),
                     static_cast<std::uint8_t>(k)};
    start += f;
  }
}

void normalizeFrequencies(std::span<const std::uint32_t> counts, int stateCount,
                          std::span<std::uint16_t> frequencies) {
  std::uint64_t total = 0;
  for (const std::uint32_t c : counts) total += c;
  std::fill(frequencies.begin(), frequencies.end(), 0);
  if (total == 0) return;

  int sum = 0;
  std::size_t commonest = 0;
  for (std::size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] == 0) continue;
    const std::uint64_t scaled = (std::uint64_t{counts[s]} * stateCount + total / 2) / total;
    const int f = static_cast<int>(std::max<std::uint64_t>(scaled, 1));
    frequencies[s] = static_cast<std::uint16_t>(f);
    sum += f;
    if (counts[s] > counts[commonest]) commonest = s;
  }
  if (sum <= stateCount) {
    frequencies[commonest] = static_cast<std::uint16_t>(frequencies[commonest] + stateCount - sum);
    return;
  }
  // Rounding and the floor of 1 overshot: take the excess from the largest frequencies, a
  // little at a time so that no one symbol pays for all of it.
  int excess = sum - stateCount;
  while (excess > 0) {
    std::size_t largest = 0;
    for (std::size_t s = 1; s < frequencies.size(); ++s) {
      if (frequencies[s] > frequencies[largest]) largest = s;
    }
    const int take = std::min(excess, std::max(1, frequencies[largest] / 16));
    frequencies[largest] = static_cast<std::uint16_t>(frequencies[largest] - take);
    excess -= take;
  }
}

}  // namespace lumatel::lzfse
