/*
 * Fixes the exact output of the seeded generator and of the FNV hash, on which reproducible
 * results and fingerprints depend. Known values catch a changed algorithm; loops then check
 * repeatability, ranges and hashing in pieces.
 */
#include <gtest/gtest.h>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/SeededRandom.h"

namespace lumatel {
namespace {

TEST(SeededRandomTest, SeedingAndTheFirstSteps) {
  // A state of 0 would make xorshift return 0 forever, so seed 0 starts at 1. Seed 2 gives twice
  // the state of seed 1, modulo 2^64, with the lowest bit set: ...82A becomes ...82B.
  EXPECT_EQ(SeededRandom(0).state(), 1u);
  EXPECT_EQ(SeededRandom(1).state(), 0x9E3779B97F4A7C15ull);
  EXPECT_EQ(SeededRandom(2).state(), 0x3C6EF372FE94F82Bull);

  // xorshift64 (13, 7, 17) from state 1, worked by hand.
  SeededRandom random(0);
  EXPECT_EQ(random.next(), 0x40822041ull);
  EXPECT_EQ(random.next(), 0x100041060C011441ull);
}

TEST(SeededRandomTest, SameSeedSameSequenceAndRanges) {
  SeededRandom a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t x = a.next();
    EXPECT_EQ(x, b.next());
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);

  SeededRandom random(7);
  for (int i = 0; i < 10000; ++i) {
    const double u = random.unit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    const double s = random.signedUnit();
    EXPECT_GE(s, -1.0);
    EXPECT_LT(s, 1.0);
  }
  SeededRandom x(9), y(9);
  // unit() uses up one draw and keeps its top 53 bits, so the largest result is 1 - 2^-53, still
  // below 1.
  EXPECT_EQ(x.unit(), static_cast<double>(y.next() >> 11) * 0x1p-53);
}

TEST(FnvTest, KnownValues) {
  EXPECT_EQ(OmbrelEngine::fnv("", 0), 0xCBF29CE484222325ull);
  EXPECT_EQ(OmbrelEngine::fnv("a", 1), 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(OmbrelEngine::fnv("foobar", 6), 0x85944171F73967E8ull);
  // Continuing a hash is the same as hashing the whole range at once, whatever the split.
  const char text[] = "the quick brown fox jumps over the lazy dog";
  const std::uint64_t whole = OmbrelEngine::fnv(text, sizeof text - 1);
  // The splits run from 0 to the full length, so an empty first part and an empty second part are
  // both covered.
  for (std::size_t split = 0; split < sizeof text; ++split) {
    EXPECT_EQ(OmbrelEngine::fnvAppend(OmbrelEngine::fnv(text, split), text + split,
                                      sizeof text - 1 - split),
              whole);
  }
}

}  // namespace
}  // namespace lumatel
