// The entropy coder's tables: normalised frequencies fill the state count exactly, and every
// encoding step is undone by the decoding table.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/compression/FseTables.h"

namespace lumatel {
namespace {

using namespace lzfse;

// Checks the entropy tables by running the real builders on awkward symbol counts. countsCases
// supplies the counts and a state total to both table tests, which first turn them into
// frequencies with normalizeFrequencies. The round-trip test then builds an encoder and a decoder
// from the same frequencies and takes one step from each starting state, comparing symbol, bit
// count and recovered state. The last test feeds hand-made frequencies straight to
// buildLiteralDecoder.
struct CountsCase {
  std::string name;
  std::vector<std::uint32_t> counts;
  int states;
};

std::vector<CountsCase> countsCases() {
  std::vector<std::uint32_t> dominant(256, 1);
  // The other 255 symbols need a state each, so this one can get at most 1024 - 255 = 769, though
  // its proportional share rounds to 1024.
  dominant[17] = 1000000;
  std::vector<std::uint32_t> skewed(256);
  for (std::size_t s = 0; s < skewed.size(); ++s) skewed[s] = static_cast<std::uint32_t>(1 + s * s);
  std::vector<std::uint32_t> sparse(64, 0);
  sparse[0] = 3, sparse[9] = 1, sparse[63] = 1;
  std::vector<std::uint32_t> lengths(20, 1);
  lengths[19] = 5000;
  return {
      {"one symbol", {0, 0, 5, 0}, 1024},
      {"all equal", std::vector<std::uint32_t>(256, 100), 1024},
      {"one dominant and many rare", dominant, 1024},
      {"skewed", skewed, 1024},
      {"three rare in 256 states", sparse, 256},
      {"every L symbol, one common", lengths, 64},
      {"fewer occurrences than states", {1, 2, 0, 1}, 64},
  };
}

TEST(FseTablesTest, NormalisedFrequenciesFillTheStates) {
  for (const CountsCase& c : countsCases()) {
    std::vector<std::uint16_t> f(c.counts.size());
    normalizeFrequencies(c.counts, c.states, f);
    EXPECT_EQ(std::accumulate(f.begin(), f.end(), 0), c.states) << c.name;
    for (std::size_t s = 0; s < f.size(); ++s) {
      // Checked both ways: a rare symbol must not round down to nothing, and an absent one must
      // not take up states.
      EXPECT_EQ(f[s] > 0, c.counts[s] > 0) << c.name << " symbol " << s;
    }
  }
  // Filled with 7 so that the zeros expected below must have been written by the call.
  std::vector<std::uint16_t> none(20, 7);
  normalizeFrequencies(std::vector<std::uint32_t>(20, 0), 64, none);
  EXPECT_EQ(none, std::vector<std::uint16_t>(20, 0));
}

// Collects the bits one encoding step pushes.
struct BitsPushed {
  std::uint64_t value = 0;
  int count = 0;
  void push(std::uint64_t v, int n) {
    // Earlier pushes stay in the low bits: push(1, 1) then push(2, 2) gives 1 | 2 << 1 = 5, with
    // count 3.
    value |= v << count;
    count += n;
  }
};

TEST(FseTablesTest, DecodingUndoesEveryEncodingStep) {
  for (const CountsCase& c : countsCases()) {
    std::vector<std::uint16_t> f(c.counts.size());
    normalizeFrequencies(c.counts, c.states, f);
    std::vector<FseEncoderEntry> encoder(f.size());
    buildEncoder(f, c.states, encoder);
    // The value decoder with no extra bits is the plain symbol decoder, for every table size.
    std::vector<std::uint8_t> noExtraBits(f.size(), 0);
    // Each symbol's base is its own index, so an entry's base names the symbol it decodes to.
    std::vector<std::uint32_t> symbolAsBase(f.size());
    std::iota(symbolAsBase.begin(), symbolAsBase.end(), 0u);
    std::vector<FseValueEntry> decoder(static_cast<std::size_t>(c.states));
    ASSERT_TRUE(buildValueDecoder(f, {noExtraBits.data(), symbolAsBase.data()}, decoder)) << c.name;
    for (std::size_t symbol = 0; symbol < f.size(); ++symbol) {
      // A symbol with no states cannot be encoded, so it has no step to undo.
      if (f[symbol] == 0) continue;
      for (int state = 0; state < c.states; ++state) {
        std::uint32_t next = static_cast<std::uint32_t>(state);
        BitsPushed bits;
        fseEncode(next, encoder[symbol], c.states, bits);
        // Must stop the test on failure, since next indexes the decoder below.
        ASSERT_LT(next, static_cast<std::uint32_t>(c.states)) << c.name;
        const FseValueEntry& e = decoder[next];
        ASSERT_EQ(e.base, symbol) << c.name << " state " << state;
        ASSERT_EQ(e.totalBits, bits.count) << c.name << " state " << state;
        // The entry's delta plus the pushed bits must give back the state held before the step.
        ASSERT_EQ(e.delta + bits.value, static_cast<std::uint64_t>(state)) << c.name;
      }
    }
  }
}

TEST(FseTablesTest, TablesRefuseFrequenciesThatDoNotFillTheStates) {
  std::array<FseLiteralEntry, kLiteralStates> table{};
  std::array<std::uint16_t, kLiteralSymbols> f{};
  EXPECT_TRUE(buildLiteralDecoder(f, table));  // empty: no literal is read from it
  f[0] = 1024;
  EXPECT_TRUE(buildLiteralDecoder(f, table));
  f[1] = 1;
  EXPECT_FALSE(buildLiteralDecoder(f, table));
  // With f[1] still 1 the sum is 1023, one short; the case before it was 1025, one over.
  f[0] = 1022;
  EXPECT_FALSE(buildLiteralDecoder(f, table));
}

}  // namespace
}  // namespace lumatel
