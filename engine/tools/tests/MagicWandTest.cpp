/*
 * Checks SelectionTools::magicWand, which turns a clicked pixel and a tolerance into a mask of 255
 * for selected and 0 for the rest. Calls that should select something mostly go through wandOf,
 * which runs the picture both directly and as a StraightPicture and requires equal masks. Small
 * hand-made pictures fix the colour rule, connectivity, clicks outside and soft edges. Noisy and
 * very large pictures are compared with referenceWand, a simple search built on straight and
 * within, so a change to the selection rule has to be made in those helpers too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/tests/ToolPictures.h"

namespace lumatel {
namespace {

using Mask = SelectionMask;
using testing::picture;

// The straight colour of a premultiplied pixel, written out from the rule itself.
RGBA8 straight(const std::uint8_t* p) {
  const int a = p[3];
  // Transparent pixels all become the same zero colour, whatever bytes they store, and the
  // division below never sees zero.
  if (a == 0) return {0, 0, 0, 0};
  RGBA8 c{};
  // Adding half of alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
  // colour byte above its alpha would pass 255, as 200 at alpha 100 gives 510, hence the cap.
  for (int k = 0; k < 3; ++k)
    c[k] = static_cast<std::uint8_t>(std::min(255, (p[k] * 255 + a / 2) / a));
  c[3] = static_cast<std::uint8_t>(a);
  return c;
}

bool within(const RGBA8& a, const RGBA8& b, int tolerance) {
  int d = 0;
  // The distance is the largest single channel difference, alpha included, not a sum: differences
  // of 3, 2, 10 and 0 make 10.
  for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(a[k] - b[k]));
  return d <= std::clamp(tolerance, 0, 255);
}

// The wand by breadth-first search (contiguous) or a plain scan (global).
Mask referenceWand(const RGBABuffer& image, int sx, int sy, int tolerance, bool contiguous) {
  const int w = image.width(), h = image.height();
  // Every pixel is compared with this one colour and never with its neighbour, so a slow gradient
  // can't carry the selection beyond the tolerance. The click must lie inside the picture; nothing
  // here checks it.
  const RGBA8 seed = straight(image.row(sy) + sx * 4);
  const auto matches = [&](int x, int y) {
    return within(straight(image.row(y) + x * 4), seed, tolerance);
  };
  Mask mask(static_cast<std::size_t>(w) * h, 0);
  if (!contiguous) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        mask[static_cast<std::size_t>(y) * w + x] = matches(x, y) ? 255 : 0;
    }
    return mask;
  }
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  // Pixels are marked when they enter the queue, not when they leave it, so none is queued twice.
  mask[static_cast<std::size_t>(sy) * w + sx] = 255;
  while (!queue.empty()) {
    // This copies the pair, so x and y stay valid after the pop.
    const auto [x, y] = queue.front();
    queue.pop_front();
    // Four neighbours only; pixels that meet at a corner are not connected.
    const std::pair<int, int> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      std::uint8_t& m = mask[static_cast<std::size_t>(ny) * w + nx];
      if (m == 255 || !matches(nx, ny)) continue;
      m = 255;
      queue.emplace_back(nx, ny);
    }
  }
  return mask;
}

// Both entry points, which must agree.
Mask wandOf(const RGBABuffer& image, int x, int y, int tolerance, bool contiguous,
            bool antialias = false) {
  const std::optional<Mask> direct =
      SelectionTools::magicWand(image, x, y, tolerance, contiguous, antialias);
  const std::optional<Mask> prepared =
      SelectionTools::magicWand(StraightPicture(image), x, y, tolerance, contiguous, antialias);
  EXPECT_TRUE(direct.has_value() && prepared.has_value());
  // The expectation above doesn't stop the test, so this keeps an empty optional from being
  // dereferenced. Callers then see an empty mask, which fails their comparison.
  if (!direct || !prepared) return {};
  EXPECT_EQ(*direct, *prepared) << "the prepared picture gave another mask";
  return *direct;
}

TEST(MagicWandTest, ComparesStraightColourAndAlphaWithinTheTolerance) {
  struct Case {
    const char* name;
    RGBA8 seed;   // premultiplied, as stored
    RGBA8 other;  // premultiplied, as stored
    int tolerance;
    bool selected;
  };
  // Most rows come in pairs on either side of a limit. Stored (64, 0, 0, 128) is straight (128, 0,
  // 0, 128), so against opaque red 128 only alpha differs, by 127: tolerance 127 selects it and
  // 126 does not. One byte at alpha 3 is (255 + 1) / 3 = 85.
  const Case cases[] = {
      {"(64, 0, 0, 128) is straight red 128", {128, 0, 0, 255}, {64, 0, 0, 128}, 127, true},
      {"alpha counts as a channel", {128, 0, 0, 255}, {64, 0, 0, 128}, 126, false},
      {"colour rounds to nearest, not down", {0, 0, 0, 2}, {1, 0, 0, 2}, 127, false},
      {"one byte at alpha 2 is 128", {0, 0, 0, 2}, {1, 0, 0, 2}, 128, true},
      {"rounding with a third", {0, 0, 0, 3}, {1, 0, 0, 3}, 85, true},
      {"rounding with a third, just under", {0, 0, 0, 3}, {1, 0, 0, 3}, 84, false},
      {"colour above alpha is capped at 255", {0, 0, 0, 100}, {200, 0, 0, 100}, 254, false},
      {"capped colour at the limit", {0, 0, 0, 100}, {200, 0, 0, 100}, 255, true},
      {"transparent whatever its colour bytes", {0, 0, 0, 0}, {90, 10, 200, 0}, 0, true},
      {"opaque black is 255 from transparent", {0, 0, 0, 0}, {0, 0, 0, 255}, 254, false},
      {"tolerance 255 takes everything", {0, 0, 0, 0}, {255, 255, 255, 255}, 255, true},
      {"a tolerance above 255 acts as 255", {0, 0, 0, 0}, {255, 255, 255, 255}, 1000, true},
      {"tolerance 0 wants equal bytes", {10, 20, 30, 255}, {10, 20, 31, 255}, 0, false},
      {"a tolerance below 0 acts as 0", {10, 20, 30, 255}, {10, 20, 30, 255}, -7, true},
      {"below 0, one step is too far", {10, 20, 30, 255}, {11, 20, 30, 255}, -7, false},
      {"the largest channel difference decides", {10, 20, 30, 255}, {13, 22, 40, 255}, 9, false},
      {"the largest channel difference, in reach", {10, 20, 30, 255}, {13, 22, 40, 255}, 10, true},
  };
  // The seed, then the other pixel twenty times: vector groups of sixteen and of four, and a
  // remainder.
  const int width = 21;
  for (const Case& c : cases) {
    const RGBABuffer image =
        picture(width, 1, [&](int x, int) { return x == 0 ? c.seed : c.other; });
    // The other pixels form one run beside the seed, so both modes must give the same answer.
    for (const bool contiguous : {false, true}) {
      const Mask mask = wandOf(image, 0, 0, c.tolerance, contiguous);
      // Stops before the indexing below if wandOf returned an empty mask.
      ASSERT_EQ(mask.size(), static_cast<std::size_t>(width)) << c.name;
      EXPECT_EQ(mask[0], 255) << c.name;
      for (int x = 1; x < width; ++x) {
        ASSERT_EQ(mask[x], c.selected ? 255 : 0)
            << c.name << (contiguous ? ", contiguous" : "") << " at " << x;
      }
    }
  }
}

TEST(MagicWandTest, AUniformPictureIsSelectedEverywhere) {
  const RGBABuffer image = picture(37, 19, [](int, int) { return RGBA8{30, 60, 90, 200}; });
  for (const bool contiguous : {false, true}) {
    // The click is on the last pixel, so the contiguous region has to grow entirely up and to the
    // left.
    EXPECT_EQ(wandOf(image, 36, 18, 0, contiguous), Mask(37 * 19, 255));
  }
}

TEST(MagicWandTest, SquaresTouchingAtACornerAreSeparateRegions) {
  // Two red 6 x 6 squares meeting only at the corner (10, 10).
  const auto inSquare = [](int x, int y, int x0, int y0) {
    // The far sides are excluded: the squares cover 4 to 9 and 10 to 15, so (9, 9) and (10, 10)
    // meet only diagonally.
    return x >= x0 && x < x0 + 6 && y >= y0 && y < y0 + 6;
  };
  const RGBABuffer image = picture(24, 20, [&](int x, int y) {
    return inSquare(x, y, 4, 4) || inSquare(x, y, 10, 10) ? RGBA8{255, 0, 0, 255}
                                                          : RGBA8{0, 0, 255, 255};
  });
  const Mask contiguous = wandOf(image, 5, 5, 10, true);
  const Mask global = wandOf(image, 5, 5, 10, false);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 24; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 24 + x;
      EXPECT_EQ(contiguous[i], inSquare(x, y, 4, 4) ? 255 : 0) << x << ", " << y;
      EXPECT_EQ(global[i], inSquare(x, y, 4, 4) || inSquare(x, y, 10, 10) ? 255 : 0)
          << x << ", " << y;
    }
  }
}

TEST(MagicWandTest, AClickOutsideThePictureSelectsNothing) {
  const RGBABuffer image = picture(5, 4, [](int, int) { return RGBA8{1, 2, 3, 255}; });
  const StraightPicture prepared(image);
  struct Point {
    int x, y;
  };
  // One point just past each side. Tolerance 255 would accept any colour, so only the position can
  // cause the refusal, which is an empty optional and not a mask of zeros.
  for (const Point p : {Point{5, 0}, Point{-1, 0}, Point{0, 4}, Point{0, -1}}) {
    for (const bool contiguous : {false, true}) {
      EXPECT_EQ(SelectionTools::magicWand(image, p.x, p.y, 255, contiguous, false), std::nullopt)
          << p.x << ", " << p.y;
      EXPECT_EQ(SelectionTools::magicWand(prepared, p.x, p.y, 255, contiguous, true), std::nullopt)
          << p.x << ", " << p.y;
    }
  }
}

TEST(MagicWandTest, AntialiasingSoftensOnlyTheEdge) {
  const RGBABuffer image = picture(40, 30, [](int x, int) {
    return x < 20 ? RGBA8{0, 0, 0, 255} : RGBA8{255, 255, 255, 255};
  });
  for (const bool contiguous : {false, true}) {
    // At tolerance 0 the hard mask would end exactly between columns 19 and 20. Softening must
    // keep those two on their own side of 128, leave column 16 full and column 23 empty, and may
    // do as it likes in between.
    const Mask mask = wandOf(image, 3, 3, 0, contiguous, true);
    for (int y = 0; y < 30; ++y) {
      const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * 40;
      EXPECT_EQ(row[0], 255);
      EXPECT_EQ(row[16], 255);
      EXPECT_GT(row[19], 128);
      EXPECT_LT(row[19], 255);
      EXPECT_GT(row[20], 0);
      EXPECT_LT(row[20], 128);
      EXPECT_EQ(row[23], 0);
      EXPECT_EQ(row[39], 0);
    }
  }
}

TEST(MagicWandTest, NoisyTranslucentPicturesMatchTheReference) {
  // Colours in a narrow range, alpha mostly opaque with translucent and transparent pixels, so
  // regions are ragged and every reading path is used.
  SeededRandom random(11);
  const RGBABuffer image = picture(67, 53, [&](int, int) {
    // One draw supplies the whole pixel, with different bits for alpha and for each colour.
    const std::uint64_t v = random.next();
    const int roll = static_cast<int>(v % 10);
    // Six in ten pixels are opaque, three have alpha 100 to 255 and one is fully transparent.
    const std::uint8_t a = roll < 6   ? 255
                           : roll < 9 ? static_cast<std::uint8_t>(100 + (v >> 8) % 156)
                                      : 0;
    RGBA8 p{};
    for (int k = 0; k < 3; ++k) {
      const int c = 100 + static_cast<int>((v >> (16 + 8 * k)) % 40);
      // Premultiplies with rounding to nearest: 120 at alpha 100 is stored as (12000 + 127) / 255
      // = 47, which straight turns back into 120.
      p[k] = static_cast<std::uint8_t>((c * a + 127) / 255);
    }
    p[3] = a;
    return p;
  });
  struct Case {
    int x, y, tolerance;
  };
  for (const Case c :
       {Case{0, 0, 20}, Case{33, 26, 30}, Case{66, 52, 45}, Case{10, 40, 0}, Case{50, 5, 120}}) {
    for (const bool contiguous : {false, true}) {
      EXPECT_EQ(wandOf(image, c.x, c.y, c.tolerance, contiguous),
                referenceWand(image, c.x, c.y, c.tolerance, contiguous))
          << c.x << ", " << c.y << " at " << c.tolerance << (contiguous ? " contiguous" : "");
    }
  }
}

TEST(MagicWandTest, AWindingRegionOfSixteenMillionPixels) {
  // A serpentine corridor through walls one pixel wide, four pixels apart, with openings at the
  // bottom and top in turn: a region a thousand turns long that no recursion would survive. The
  // floor's colour varies within the tolerance, some of it translucent, with scattered pillars
  // of a colour outside it.
  const int side = 4000;
  SeededRandom random(5);
  const RGBABuffer image = picture(side, side, [&](int x, int y) {
    const std::uint64_t v = random.next();
    if (x % 4 == 3) {
      // Every fourth column is a wall. Those with an even x / 4 leave the last two rows open and
      // those with an odd one the first two, so the path must run the full height each time.
      // Pixels in an opening fall through to the floor colours below.
      const bool wall = (x / 4) % 2 == 0 ? y < side - 2 : y > 1;
      if (wall) return RGBA8{20, 20, 20, 255};
    } else if (v % 997 == 0) {
      return RGBA8{20, 20, 20, 255};
    }
    if (v % 89 == 0) return RGBA8{88, 137, 176, 250};  // straight (90, 140, 180, 250)
    // Red spans 90 to 98 and green 140 to 148, so two floor pixels differ by at most 8, inside the
    // tolerance of 12; the translucent ones add an alpha difference of 5. Walls and pillars are at
    // least 70 away in red.
    return RGBA8{static_cast<std::uint8_t>(90 + (v >> 8) % 9),
                 static_cast<std::uint8_t>(140 + (v >> 16) % 9), 180, 255};
  });
  const Mask contiguous = wandOf(image, 0, 0, 12, true);
  EXPECT_EQ(contiguous, referenceWand(image, 0, 0, 12, true));
  // Guards against a match that proves little: if pillars had sealed the corridor early, both
  // masks would agree on a tiny region. Corridors take three columns in four, about 12 million
  // pixels, so 8 million shows that the search went far.
  EXPECT_GT(std::count(contiguous.begin(), contiguous.end(), 255), side * side / 2);
  EXPECT_EQ(wandOf(image, 0, 0, 12, false), referenceWand(image, 0, 0, 12, false));
}

}  // namespace
}  // namespace lumatel
