#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/paint/AreaCoverage.h"
#include "engine/paint/tests/DrawnCoverage.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/graphics/Path.h"

namespace lumatel {
namespace {

using Polygons = std::vector<std::vector<PointF>>;

std::vector<PointF> box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Filled {
  CoverageMask mask;
  IRect bounds;
  std::uint8_t at(int x, int y) const { return mask.row(y)[x]; }
};

Filled fill(const Polygons& polygons, int width, int height, const CoverageMask* floor = nullptr) {
  Filled out{CoverageMask(width, height, CoverageMask::Uninitialized{}), IRect::zero};
  out.bounds = fillAreaCoverage(polygons, out.mask, floor);
  return out;
}

// Worked values: a pixel's byte is its covered area with a whole pixel counted 256 (and capped
// at 255), points lying on a grid of 1/64 pixel.
TEST(AreaCoverageTest, ABoxCoversEachPixelByItsArea) {
  // 3.3 lies on the grid at 3.296875: pixel 3 is 0.703125 covered, 180 of 256.
  const Filled f = fill({box(3.3, 4.5, 23.5, 15)}, 30, 20);
  EXPECT_EQ(f.at(2, 10), 0);
  EXPECT_EQ(f.at(3, 10), 180);
  EXPECT_EQ(f.at(4, 10), 255);
  EXPECT_EQ(f.at(23, 10), 128);  // half covered
  EXPECT_EQ(f.at(24, 10), 0);
  EXPECT_EQ(f.at(10, 4), 128);  // half a row
  EXPECT_EQ(f.at(3, 4), 90);    // 0.703125 x 0.5 of the corner pixel
  EXPECT_EQ(f.at(10, 15), 0);   // the box ends at the row's top
  EXPECT_EQ(f.bounds, (IRect{3, 4, 21, 11}));
}

// Non-zero winding: two boxes the same way round cover their overlap once (capped, not wrapped);
// a box inside another the other way round cuts a hole; a pixel split between them adds up.
TEST(AreaCoverageTest, WindingsAddAndCapAtAWholePixel) {
  std::vector<PointF> reversed = box(10, 10, 20, 20);
  std::reverse(reversed.begin(), reversed.end());
  const Filled f = fill({box(0, 0, 30, 30), box(5, 5, 25, 25), reversed}, 30, 30);
  EXPECT_EQ(f.at(7, 7), 255);    // covered twice
  EXPECT_EQ(f.at(12, 12), 255);  // twice, less once
  const Filled hole = fill({box(0, 0, 30, 30), reversed}, 30, 30);
  EXPECT_EQ(hole.at(12, 12), 0);
  EXPECT_EQ(hole.at(25, 25), 255);
  // Two halves of one pixel, from boxes that meet at x = 5.5.
  const Filled halves = fill({box(2, 0, 5.5, 3), box(5.5, 0, 9, 3)}, 10, 3);
  EXPECT_EQ(halves.at(5, 1), 255);
}

// Edges beyond the canvas: what lies left of it covers the pixels to its right, what lies
// above, below or right of it covers nothing on it; points that are not numbers leave their
// edges out, and huge coordinates are clipped like any other.
TEST(AreaCoverageTest, EdgesBeyondTheCanvasAndBadPoints) {
  const Filled left = fill({box(-1000.25, -7, 4.5, 1e9)}, 10, 10);
  EXPECT_EQ(left.at(0, 0), 255);
  EXPECT_EQ(left.at(4, 9), 128);
  EXPECT_EQ(left.at(5, 5), 0);
  EXPECT_EQ(left.bounds, (IRect{0, 0, 5, 10}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Filled bad = fill({{{nan, 1}, {5, nan}},
                           {{inf, 0}, {3, 3}, {-inf, 5}},
                           box(1e300, 0, 2e300, 5),
                           box(2, 2, 4, 4)},
                          10, 10);
  EXPECT_EQ(bad.at(3, 3), 255);
  EXPECT_EQ(bad.bounds, (IRect{2, 2, 2, 2}));
  // Far beyond any canvas, left and above: the pixels right of the edges are covered.
  const Filled far = fill({{{-1e307, -1e307}, {4, -1e307}, {4, 1e307}, {-1e307, 1e307}}}, 10, 10);
  EXPECT_EQ(far.at(3, 9), 255);
  EXPECT_EQ(far.at(4, 0), 0);
  const Filled none = fill({box(0, 20, 10, 30), box(12, 0, 20, 10)}, 10, 10);
  EXPECT_EQ(none.bounds, IRect::zero);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(none.at(x, y), 0);
  }
}

// With a floor each byte is the larger of the two, the floor read from its top-left and as 0
// where it does not reach; the bounds are the polygons' own.
TEST(AreaCoverageTest, AFloorKeepsItsLargerBytes) {
  CoverageMask floor(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) floor.row(y)[x] = static_cast<std::uint8_t>(40 * x + y);
  }
  const Filled f = fill({box(2.5, 0, 40, 8)}, 40, 8, &floor);
  EXPECT_EQ(f.at(0, 1), 1);                      // the floor alone
  EXPECT_EQ(f.at(2, 3), std::max(80 + 3, 128));  // half covered
  EXPECT_EQ(f.at(5, 2), 255);
  EXPECT_EQ(f.at(1, 6), 0);  // below the floor
  EXPECT_EQ(f.at(30, 2), 255);
  EXPECT_EQ(f.bounds, (IRect{2, 0, 38, 8}));
}

// The drawing layer's antialiased fill measures the same areas on its fixed-point grid: a
// random polygon crossing itself, an ellipse of curves and a thin sliver stay within 2 levels
// of it, and the bytes do not depend on the number of threads.
TEST(AreaCoverageTest, WithinTwoLevelsOfTheDrawingLayersFillOnAnyThreads) {
  const int width = 180, height = 230;
  SeededRandom random(11);
  std::vector<PointF> points;
  for (int i = 0; i < 60; ++i) {
    points.push_back({90 + 95 * random.signedUnit(), 115 + 120 * random.signedUnit()});
  }
  Path path;
  path.addLines(points);
  path.addEllipse(RectF(12.3, 40.7, 140.1, 90.6));
  path.addLines(std::vector<PointF>{{5, 200}, {170, 203.3}, {170, 203.9}});
  const std::vector<std::uint8_t> drawn = drawnCoverage(path, width, height, true);
  const Filled all = fill(path.polygons(), width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_LE(std::abs(int{all.at(x, y)} - int{drawn[y * width + x]}), 2) << x << "," << y;
    }
  }
  ConcurrencyLimit oneThread(1);
  const Filled one = fill(path.polygons(), width, height);
  EXPECT_EQ(std::memcmp(one.mask.data(), all.mask.data(), all.mask.size()), 0);
  EXPECT_EQ(one.bounds, all.bounds);
}

}  // namespace
}  // namespace lumatel
