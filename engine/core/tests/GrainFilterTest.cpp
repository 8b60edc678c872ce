/*
 * Checks addGrain on premultiplied buffers: exact bytes for one small picture, then properties
 * that must hold for larger ones. Two helpers turn a pixel list into a buffer and back, so the
 * exact test compares whole pictures by value, while the others compare fingerprints or single
 * pixels. Since the noise is seeded from the picture's size, calls with equal arguments must agree
 * and fixed expected bytes are possible. The last test reaches the same filter through
 * FilterCatalog.
 */
#include <gtest/gtest.h>

#include "engine/core/FilterCatalog.h"
#include "engine/core/GrainFilter.h"
#include "engine/core/SeededRandom.h"

namespace lumatel {
namespace {

// Pixels are listed row by row from the top and packed four bytes each. The list must not hold
// more than width x height entries, as nothing here stops the copy at the buffer's end.
RGBABuffer bufferOf(int width, int height, const std::vector<RGBA8>& pixels) {
  RGBABuffer buffer(width, height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::copy(pixels[i].begin(), pixels[i].end(), buffer.data() + i * 4);
  }
  return buffer;
}

std::vector<RGBA8> pixelsOf(const RGBABuffer& buffer) {
  std::vector<RGBA8> pixels;
  for (int y = 0; y < buffer.height(); ++y) {
    for (int x = 0; x < buffer.width(); ++x) pixels.push_back(buffer.pixel(x, y));
  }
  return pixels;
}

TEST(GrainFilterTest, ExactBytesForTheSeedOfAPicturesSize) {
  // Worked independently in single precision from the generator seeded with
  // (3 x 31 + 2) XOR 0x5EED0000; the transparent pixel draws nothing.
  const std::vector<RGBA8> picture = {{10, 20, 30, 255},    {0, 0, 0, 0},  {100, 50, 25, 128},
                                      {255, 255, 255, 255}, {5, 5, 5, 10}, {200, 100, 0, 200}};
  struct Case {
    double amount, mono;
    std::vector<RGBA8> expected;
  };
  // At amount 100 with mono on, the third pixel shifts by -58: 100 becomes 42, while 50 and 25
  // stop at 0. The last shifts by +66: 0 becomes 66, but 200 stays put because its alpha of 200 is
  // the ceiling.
  const Case cases[] = {
      {12,
       1,
       {{20, 30, 40, 255},
        {0, 0, 0, 0},
        {93, 43, 18, 128},
        {251, 251, 251, 255},
        {5, 5, 5, 10},
        {200, 108, 8, 200}}},
      {12,
       0,
       {{0, 16, 37, 255},
        {0, 0, 0, 0},
        {107, 43, 24, 128},
        {251, 255, 255, 255},
        {6, 5, 5, 10},
        {195, 105, 3, 200}}},
      {100,
       1,
       {{95, 105, 115, 255},
        {0, 0, 0, 0},
        {42, 0, 0, 128},
        {219, 219, 219, 255},
        {7, 7, 7, 10},
        {200, 166, 66, 200}}},
      {100,
       0,
       {{0, 0, 86, 255},
        {0, 0, 0, 0},
        {128, 0, 15, 128},
        {221, 255, 255, 255},
        {9, 6, 8, 10},
        {162, 141, 25, 200}}},
  };
  const RGBABuffer buffer = bufferOf(3, 2, picture);
  for (const Case& c : cases) {
    EXPECT_EQ(pixelsOf(addGrain(buffer, c.amount, c.mono)), c.expected)
        << "amount " << c.amount << " mono " << c.mono;
  }
  // The filter returns a new buffer, so its input must still hold the original bytes after all
  // four runs.
  EXPECT_EQ(pixelsOf(buffer), picture);
}

TEST(GrainFilterTest, WhatTheGrainLeavesAlone) {
  const RGBABuffer clear(40, 30);
  EXPECT_EQ(addGrain(clear, 100, 0).fingerprint(), clear.fingerprint());

  RGBABuffer photo(40, 30);
  SeededRandom random(3);
  for (std::size_t i = 0; i < photo.byteCount(); i += 4) {
    const auto a = static_cast<std::uint8_t>(random.next() % 256);
    // Taking the remainder by a + 1 keeps each colour between 0 and alpha, as premultiplied pixels
    // require; alpha 0 gives colour 0.
    for (int c = 0; c < 3; ++c)
      photo.data()[i + c] = static_cast<std::uint8_t>(random.next() % (a + 1));
    photo.data()[i + 3] = a;
  }
  EXPECT_EQ(addGrain(photo, 0, 1).fingerprint(), photo.fingerprint());
  // Grain on a separate copy must match, so the noise cannot depend on where the bytes live or on
  // earlier calls.
  EXPECT_EQ(addGrain(photo, 37, 0).fingerprint(), addGrain(photo.copy(), 37, 0).fingerprint());
  for (const double mono : {0.0, 1.0}) {
    const RGBABuffer grainy = addGrain(photo, 100, mono);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const RGBA8 before = photo.pixel(x, y), after = grainy.pixel(x, y);
        ASSERT_EQ(after[3], before[3]);
        for (int c = 0; c < 3; ++c) ASSERT_LE(after[c], after[3]) << x << "," << y;
      }
    }
  }
}

TEST(GrainFilterTest, MonochromeMovesTheThreeColoursTogether) {
  RGBABuffer grey(32, 32);
  grey.fill(OmbrelColor(0.5, 0.5, 0.5, 1));
  // These two values straddle the switch: 0.5 already counts as monochrome, 0.49 still gives each
  // colour its own noise.
  const RGBABuffer mono = addGrain(grey, 20, 0.5);
  const RGBABuffer colour = addGrain(grey, 20, 0.49);
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const RGBA8 m = mono.pixel(x, y), c = colour.pixel(x, y);
      EXPECT_EQ(m[0], m[1]);
      EXPECT_EQ(m[1], m[2]);
      differing += c[0] != c[1] || c[1] != c[2];
    }
  }
  // Separate draws can still round to three equal colours, so the bound is 900 of the 1024 pixels
  // and not all of them.
  EXPECT_GT(differing, 900);
}

TEST(GrainFilterTest, ValuesFromOutsideTheSlidersStayBounded) {
  RGBABuffer picture(9, 5);
  picture.fill(OmbrelColor(0.3, 0.6, 0.9, 0.8));
  for (const double amount : {std::nan(""), 1e300, -1e300, -50.0}) {
    const RGBABuffer out = addGrain(picture, amount, 0);
    for (int x = 0; x < 9; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_LE(out.pixel(x, 2)[c], out.pixel(x, 2)[3]) << amount;
    }
  }
  // An amount that is not a number acts as 0 and changes nothing.
  EXPECT_EQ(addGrain(picture, std::nan(""), 1).fingerprint(), picture.fingerprint());
}

TEST(GrainFilterTest, TheCatalogueEntryRunsTheGrain) {
  RGBABuffer picture(16, 9);
  picture.fill(OmbrelColor(0.4, 0.5, 0.6, 1));
  const FilterDef& def = *FilterCatalog::named("addNoise");
  // Empty parameters fall back to the entry's defaults, amount 12 and mono 1.
  EXPECT_EQ(FilterCatalog::apply(def, {}, picture).fingerprint(),
            addGrain(picture, 12, 1).fingerprint());
  EXPECT_EQ(FilterCatalog::apply(def, {{"amount", 40}, {"mono", 0.2}}, picture).fingerprint(),
            addGrain(picture, 40, 0.2).fingerprint());
}

}  // namespace
}  // namespace lumatel
