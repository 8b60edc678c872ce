/*
 * Compares morphologyMaximum and morphologyMinimum with bruteForce, a direct search of the disc
 * around each pixel. The main test runs repeatable noise through both filters at several radii,
 * with clamped and open edges, and expects equal pixels. The two smaller tests pin down the radius
 * itself: values below one, or not a number, leave a picture as it is, and a point exactly at the
 * radius belongs to the disc.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/imagefx/Morphology.h"
#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::makePixels;
using testing::Pixels;
using testing::rendered;

// The largest or smallest value of each channel over every pixel centre within the radius,
// pixels outside read as the edge rule says.
Pixels bruteForce(const Pixels& in, double radius, bool maximum, bool clamp) {
  Pixels out = in;
  const int R = static_cast<int>(std::floor(radius));
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      for (int c = 0; c < in.channels(); ++c) {
        // With open edges an outside pixel counts as 0 in every channel, so a minimum near the
        // border falls to 0 while a maximum is unaffected.
        int best = maximum ? 0 : 255;
        for (int dy = -R; dy <= R; ++dy) {
          for (int dx = -R; dx <= R; ++dx) {
            // The real radius decides, not R: at 1.5 the diagonal neighbour counts, since 2 <=
            // 2.25, but at 1.0 it does not.
            if (dx * dx + dy * dy > radius * radius) continue;
            int sx = x + dx, sy = y + dy, v = 0;
            if (clamp) {
              v = in.at(std::clamp(sx, 0, in.width - 1), std::clamp(sy, 0, in.height - 1), c);
            } else if (sx >= 0 && sy >= 0 && sx < in.width && sy < in.height) {
              v = in.at(sx, sy, c);
            }
            best = maximum ? std::max(best, v) : std::min(best, v);
          }
        }
        out.at(x, y, c) = static_cast<std::uint8_t>(best);
      }
    }
  }
  return out;
}

TEST(MorphologyTest, MatchesTheDiscEverywhere) {
  std::uint32_t state = 5;
  const auto noise = [&](int, int, int) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 24);
  };
  const Pixels colour = makePixels(FxFormat::rgba8, 37, 23, noise);
  const Pixels mask = makePixels(FxFormat::gray8, 41, 19, noise);
  for (const Pixels* picture : {&colour, &mask}) {
    // At 30 the disc is taller than both pictures, so every window runs over an edge.
    for (const double radius : {1.0, 1.5, 2.0, 3.7, 6.0, 30.0}) {
      for (const bool maximum : {true, false}) {
        for (const bool clamp : {true, false}) {
          FxImage image = picture->image();
          if (clamp) image = image.clampedToExtent();
          const FxImage result =
              maximum ? morphologyMaximum(image, radius) : morphologyMinimum(image, radius);
          EXPECT_EQ(rendered(result.cropped(picture->image().extent())),
                    bruteForce(*picture, radius, maximum, clamp))
              << "channels " << picture->channels() << " radius " << radius
              << (maximum ? " maximum" : " minimum") << (clamp ? " clamped" : " open");
        }
      }
    }
  }
}

TEST(MorphologyTest, RadiiBelowOneChangeNothing) {
  const Pixels mask =
      makePixels(FxFormat::gray8, 9, 7, [](int x, int y, int) { return x * y * 3; });
  // Comparisons with NaN are false, so a filter that only asks whether the radius is below 1 would
  // miss it.
  for (const double radius : {0.0, 0.99, -4.0, std::nan("")}) {
    EXPECT_EQ(rendered(morphologyMaximum(mask.image(), radius)), mask) << radius;
    EXPECT_EQ(rendered(morphologyMinimum(mask.image(), radius)), mask) << radius;
  }
}

TEST(MorphologyTest, GrowsAPointIntoADisc) {
  const Pixels mask = makePixels(FxFormat::gray8, 61, 61,
                                 [](int x, int y, int) { return x == 30 && y == 30 ? 255 : 0; });
  const Pixels grown = rendered(morphologyMaximum(mask.image(), 20));
  int area = 0;
  for (std::uint8_t v : grown.bytes) area += v == 255;
  // The lattice points within radius 20: 1257.
  EXPECT_EQ(area, 1257);
  // Exactly 20 from the centre, so the rim itself is included.
  EXPECT_EQ(grown.at(30, 10, 0), 255);
  EXPECT_EQ(grown.at(16, 16, 0), 255);  // 19.8 from the centre
  EXPECT_EQ(grown.at(15, 15, 0), 0);    // 21.2 from the centre
}

}  // namespace
}  // namespace lumatel
