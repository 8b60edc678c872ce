/*
 * Runs SmartFill::fill on pictures made by formula or from a fixed seed and checks what comes
 * back. Tests that fill keep the source, work on a copy and compare the two by error, by bytes or
 * by fingerprint, while the returned report tells the scale and how much was filled. Together they
 * cover texture continuation, untouched surroundings, repeatable output across thread counts, and
 * masks that are empty, unfillable or refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/tools/SmartFill.h"
#include "engine/tools/tests/ToolPictures.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Mask = std::vector<std::uint8_t>;
using testing::Painter;
using testing::picture;
using testing::rectangleMask;

// Opaque noise: every patch differs, so a fill has to search.
RGBABuffer noise(int width, int height, std::uint64_t seed) {
  SeededRandom random(seed);
  return picture(width, height, [&](int, int) {
    const std::uint64_t v = random.next();
    return RGBA8{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                 static_cast<std::uint8_t>(v >> 16), 255};
  });
}

// Mean absolute difference per channel over the pixels whose mask byte is 128 or more.
double holeError(const RGBABuffer& filled, const RGBABuffer& truth, const Mask& mask) {
  double sum = 0;
  std::int64_t count = 0;
  for (int y = 0; y < filled.height(); ++y) {
    for (int x = 0; x < filled.width(); ++x) {
      if (mask[static_cast<std::size_t>(y) * filled.width() + x] < 128) continue;
      for (int c = 0; c < 4; ++c)
        sum += std::abs(filled.row(y)[x * 4 + c] - truth.row(y)[x * 4 + c]);
      count += 4;
    }
  }
  return count == 0 ? 0 : sum / count;
}

TEST(SmartFillTest, PeriodicTextureContinuesThroughTheHole) {
  const RGBA8 palette[5] = {{200, 40, 30, 255},
                            {20, 160, 60, 255},
                            {30, 50, 220, 255},
                            {240, 230, 20, 255},
                            {90, 90, 90, 255}};
  struct Case {
    const char* name;
    int width, height;
    Painter paint;
    int holeX, holeY, holeW, holeH;
    double maxError;
  };
  // Each picture repeats, so the pixels around the hole show what belongs inside it. The stripes
  // have a period of 6 columns: x = 0 to 2 take colour 0, x = 3 to 5 colour 3. The bands follow x
  // + 2 * y, so (4, 0) and (2, 1) both take colour 1.
  const Case cases[] = {
      {"vertical stripes", 72, 72, [&](int x, int) { return palette[(x / 3) % 2 == 0 ? 0 : 3]; },
       28, 29, 14, 15, 1.0},
      {"two-dimensional tile of 7 x 5", 80, 80,
       [&](int x, int y) { return palette[(x % 7 * 3 + y % 5 * 2) % 5]; }, 30, 33, 17, 13, 1.0},
      {"diagonal bands", 80, 80, [&](int x, int y) { return palette[(x + 2 * y) / 4 % 3]; }, 31, 30,
       16, 18, 1.0},
      // 210 x 200 = 42,000 hole pixels: filled at scale 2, then refined at full size.
      {"tile of 7 x 5 at scale 2", 330, 320,
       [&](int x, int y) { return palette[(x % 7 * 3 + y % 5 * 2) % 5]; }, 60, 60, 210, 200, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RGBABuffer truth = picture(c.width, c.height, c.paint);
    RGBABuffer buffer = truth.copy();
    const Mask mask = rectangleMask(c.width, c.height, c.holeX, c.holeY, c.holeW, c.holeH);
    // The hole starts out black, so nothing of the truth is left under it.
    for (int y = c.holeY; y < c.holeY + c.holeH; ++y) {
      std::memset(buffer.row(y) + c.holeX * 4, 0, static_cast<std::size_t>(c.holeW) * 4);
    }
    // The report counts filled pixels at the reduced scale, so the last case expects 42,000 / 4 =
    // 10,500.
    const SmartFill::Report report = SmartFill::fill(buffer, mask, 4, 7);
    EXPECT_EQ(report.scale, c.holeW * c.holeH > 40000 ? 2 : 1);
    // The large hole lies on even rows and columns, so it reduces to whole blocks.
    EXPECT_EQ(report.filled, c.holeW * c.holeH / (report.scale * report.scale));
    EXPECT_GT(report.iterations, 0);
    // The limit forgives a few stray pixels, not a wrong stripe: swapping the two stripe colours
    // in one pixel costs (40 + 190 + 10 + 0) / 4 = 60, or about 0.29 over 210 pixels, so three
    // pass and four fail. A hole left at zero would score at least 63.75 from alpha alone.
    EXPECT_LE(holeError(buffer, truth, mask), c.maxError);
  }
}

// A soft-edged disc: 255 inside radius r, falling to 0 over the next `soft` pixels.
Mask discMask(int width, int height, double cx, double cy, double r, double soft) {
  Mask mask(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // A soft of 0 takes the hard edge and skips the division. With r = 6 and soft = 5, a pixel
      // 8.5 from the centre gets 0.5, and 0.5 * 255 + 0.5 stores 128, the lowest byte that counts
      // as hole.
      const double v = d <= r ? 1.0 : soft > 0 ? 1.0 - (d - r) / soft : 0.0;
      mask[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
    }
  }
  return mask;
}

TEST(SmartFillTest, OnlyMaskedPixelsChangeAndStayPremultiplied) {
  struct Case {
    const char* name;
    RGBABuffer source;
    Mask mask;
  };
  // Half-transparent noise: the blend and the lowering of colour to alpha both have work.
  RGBABuffer translucent = noise(70, 60, 3);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 70; ++x) {
      std::uint8_t* p = translucent.row(y) + x * 4;
      // Alpha runs from 80 to 249, and colour is then capped by it so that the source starts out
      // premultiplied.
      p[3] = static_cast<std::uint8_t>(80 + (x * 7 + y * 3) % 170);
      for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
    }
  }
  Case cases[] = {
      {"hard disc on noise", noise(64, 64, 1), discMask(64, 64, 30, 34, 7, 0)},
      {"soft disc on translucent noise", std::move(translucent), discMask(70, 60, 36, 28, 6, 5)},
      {"hole against the picture's corner", noise(48, 40, 2), rectangleMask(48, 40, 0, 0, 9, 7)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGBABuffer buffer = c.source.copy();
    const SmartFill::Report report = SmartFill::fill(buffer, c.mask, 4, 7);
    EXPECT_GT(report.filled, 0);
    // Gathered over the whole mask, since a single filled pixel may happen to equal the old one.
    bool changedInside = false;
    for (int y = 0; y < buffer.height(); ++y) {
      for (int x = 0; x < buffer.width(); ++x) {
        const std::uint8_t* after = buffer.row(y) + x * 4;
        const std::uint8_t* before = c.source.row(y) + x * 4;
        // Only a mask byte of exactly 0 promises an unchanged pixel. Soft bytes below 128 may be
        // blended, so those pixels are held only to colour not exceeding alpha.
        if (c.mask[static_cast<std::size_t>(y) * buffer.width() + x] == 0) {
          ASSERT_EQ(std::memcmp(after, before, 4), 0) << "pixel " << x << ", " << y;
        } else {
          changedInside |= std::memcmp(after, before, 4) != 0;
          for (int ch = 0; ch < 3; ++ch) ASSERT_LE(after[ch], after[3]) << x << ", " << y;
        }
      }
    }
    EXPECT_TRUE(changedInside);
  }
}

TEST(SmartFillTest, SameSeedSameBytesOnAnyThreadCount) {
  struct Case {
    const char* name;
    int width, height;
    Mask mask;
  };
  const Case cases[] = {
      {"full size", 90, 80, discMask(90, 80, 44, 40, 12, 3)},
      // 220 x 200 = 44,000 hole pixels: a reduced first level (scale 2) and a full-size one.
      {"reduced first level", 400, 380, rectangleMask(400, 380, 90, 90, 220, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RGBABuffer source = noise(c.width, c.height, 11);
    const auto run = [&](std::uint64_t seed, std::size_t threads) {
      // Declared before the fill and held until the lambda returns, so it spans the whole call.
      ConcurrencyLimit limit(threads);
      RGBABuffer buffer = source.copy();
      const SmartFill::Report report = SmartFill::fill(buffer, c.mask, 4, seed);
      return std::make_pair(report, buffer.fingerprint());
    };
    const auto serial = run(7, 1);
    const auto parallel = run(7, 8);
    EXPECT_EQ(serial.first, parallel.first);
    EXPECT_EQ(serial.second, parallel.second);
    // A second run on eight threads can expose a result that depends on how the work happened to
    // be scheduled.
    const auto again = run(7, 8);
    EXPECT_EQ(again.second, parallel.second);
    // A different seed has to change the bytes; otherwise the equal fingerprints above could come
    // from a fill that ignores its seed.
    EXPECT_NE(run(8, 8).second, parallel.second);
  }
}

TEST(SmartFillTest, NoHoleOrNoRoomChangesNothing) {
  struct Case {
    const char* name;
    RGBABuffer source;
    Mask mask;
    int patchRadius;
    SmartFill::Report expected;
  };
  // Radius 4 means a patch 9 pixels wide and high. A picture 8 wide or high can't hold one, and
  // the 8 x 8 hole in a 20 x 20 picture leaves margins of only 6. The middle number of the
  // expected report is the scale, which stays 1.
  Case cases[] = {
      {"empty mask", noise(40, 30, 1), Mask(40 * 30, 0), 4, {0, 1, 0}},
      {"soft bytes below 128 only",
       noise(40, 30, 1),
       rectangleMask(40, 30, 5, 5, 20, 10, 127),
       4,
       {0, 1, 0}},
      {"picture 8 pixels wide", noise(8, 40, 1), rectangleMask(8, 40, 3, 10, 2, 2), 4, {0, 1, 0}},
      {"picture 8 pixels high", noise(40, 8, 1), rectangleMask(40, 8, 10, 3, 2, 2), 4, {0, 1, 0}},
      {"hole leaving no whole patch",
       noise(20, 20, 1),
       rectangleMask(20, 20, 6, 6, 8, 8),
       4,
       {0, 1, 0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGBABuffer buffer = c.source.copy();
    EXPECT_EQ(SmartFill::fill(buffer, c.mask, c.patchRadius, 7), c.expected);
    EXPECT_EQ(buffer.fingerprint(), c.source.fingerprint());
  }
}

TEST(SmartFillTest, RefusesMismatchedMaskAndRadius) {
  struct Case {
    const char* name;
    std::size_t maskBytes;
    int patchRadius;
  };
  // The picture needs 30 * 20 = 600 mask bytes. Each case breaks either the length or the radius,
  // never both, so a refusal points at one rule. An empty mask is refused too, not read as an
  // empty hole.
  const Case cases[] = {
      {"mask one byte short", 30 * 20 - 1, 4},
      {"mask one byte long", 30 * 20 + 1, 4},
      {"no mask", 0, 4},
      {"negative radius", 30 * 20, -1},
      {"radius beyond the limit", 30 * 20, SmartFill::kMaxPatchRadius + 1},
  };
  const RGBABuffer source = noise(30, 20, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGBABuffer buffer = source.copy();
    const Mask mask(c.maskBytes, 255);
    EXPECT_THROW(SmartFill::fill(buffer, mask, c.patchRadius, 7), SmartFillInputError);
    EXPECT_EQ(buffer.fingerprint(), source.fingerprint());
  }
}

TEST(SmartFillTest, WorkScaleKeepsTheFirstLevelNearFortyThousandPixels) {
  struct Case {
    std::int64_t holePixels;
    int scale;
  };
  // The expected values fit the smallest scale s for which holePixels / (s * s), in whole numbers,
  // is at most 40,000. At scale 2, 160,003 / 4 gives 40,000 and stays, while 160,004 / 4 gives
  // 40,001 and moves on to 3.
  const Case cases[] = {{1, 1},      {40000, 1},  {40001, 2},   {160003, 2},   {160004, 3},
                        {360008, 3}, {360009, 4}, {1000000, 5}, {24000000, 25}};
  for (const Case& c : cases) {
    EXPECT_EQ(SmartFill::workScale(c.holePixels), c.scale) << c.holePixels << " hole pixels";
  }
}

// With a hole pixel in every 2 x 2 block, no full-size patch is free of the hole, while every
// reduced pixel is mostly known: the reduced level is written back, stretched, so each hole
// pixel becomes the mean of its block's three others.
TEST(SmartFillTest, StretchesTheReducedLevelWhenNoFullSizePatchFits) {
  const int size = 402;  // 201 x 201 = 40,401 hole pixels: scale 2
  const RGBABuffer source = noise(size, size, 9);
  Mask mask(static_cast<std::size_t>(size) * size, 0);
  for (int y = 0; y < size; y += 2) {
    for (int x = 0; x < size; x += 2) mask[static_cast<std::size_t>(y) * size + x] = 255;
  }
  RGBABuffer buffer = source.copy();
  // Nothing is filled by search although the scale is 2: the reduced level has no hole left, and
  // its stretched pixels supply the colours.
  EXPECT_EQ(SmartFill::fill(buffer, mask, 4, 7), (SmartFill::Report{0, 2, 0}));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* after = buffer.row(y) + x * 4;
      if (x % 2 || y % 2) {
        ASSERT_EQ(std::memcmp(after, source.row(y) + x * 4, 4), 0);
        continue;
      }
      for (int c = 0; c < 4; ++c) {
        const int sum = source.row(y)[(x + 1) * 4 + c] + source.row(y + 1)[x * 4 + c] +
                        source.row(y + 1)[(x + 1) * 4 + c];
        // Rounds sum / 3 to the nearest whole number: a sum of 4 gives 11 / 6 = 1, a sum of 5
        // gives 13 / 6 = 2.
        ASSERT_EQ(after[c], (2 * sum + 3) / 6) << x << ", " << y << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace lumatel
