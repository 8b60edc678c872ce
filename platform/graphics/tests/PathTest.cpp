/*
 * Checks the geometry a path reports, without drawing it: paths are built from curves, polygons,
 * rectangles and transforms, and their bounding boxes go to one tolerant comparison. The first
 * test runs a table of separate shapes. The second follows one path from empty through appended
 * rectangles, a copy and a move, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/graphics/Path.h"

namespace lumatel {
namespace {

// The tolerance is needed for the quarter turn, where the cosine of M_PI / 2 is about 6e-17 and
// not exactly 0.
void expectRect(const RectF& actual, const RectF& expected, const char* name) {
  EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << name;
  EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << name;
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << name;
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << name;
}

TEST(PathTest, BoundingBoxLeavesControlPointsOut) {
  struct Case {
    const char* name;
    Path path;
    RectF box;
  };
  Path quad;
  quad.moveTo({0, 0});
  quad.quadCurveTo({5, 10}, {10, 0});  // its highest point is at t = 1/2: y = 5
  Path cubic;
  cubic.moveTo({0, 0});
  cubic.curveTo({0, 8}, {10, 8}, {10, 0});  // 3/4 of the control height: y = 6
  Path lines;
  const std::array<PointF, 3> points{PointF{1, 2}, PointF{7, -3}, PointF{4, 9}};
  lines.addLines(points);
  // A width of -4 from x = 5 spans 1 to 5. The quarter turn takes (x, y) to (-y, x), so a 4 x 2
  // box spans x from -2 to 0.
  const Case cases[] = {
      {"quadratic", quad, RectF(0, 0, 10, 5)},
      {"cubic", cubic, RectF(0, 0, 10, 6)},
      {"ellipse", Path::ellipse(RectF(2, 3, 10, 4)), RectF(2, 3, 10, 4)},
      {"rectangle with a negative width", Path::rect(RectF(5, 1, -4, 2)), RectF(1, 1, 4, 2)},
      {"polygon", lines, RectF(1, -3, 6, 12)},
      {"translated", Path::rect(RectF(0, 0, 2, 2)).transformed(AffineTransform::translation(3, 4)),
       RectF(3, 4, 2, 2)},
      {"quarter turn",
       Path::rect(RectF(0, 0, 4, 2)).transformed(AffineTransform::rotation(M_PI / 2)),
       RectF(-2, 0, 2, 4)},
  };
  for (const Case& c : cases) expectRect(c.path.boundingBox(), c.box, c.name);
}

TEST(PathTest, EmptyPathsAndAddedPaths) {
  Path path;
  EXPECT_TRUE(path.isEmpty());
  EXPECT_TRUE(path.boundingBox().isNull());
  path.addLines(std::array<PointF, 1>{PointF{1, 1}});  // one point is no polygon
  EXPECT_TRUE(path.isEmpty());

  path.addPath(Path::rect(RectF(0, 0, 1, 1)));
  // Scaling comes first: the unit square becomes 2 x 3, then moves to (10, 10) and ends at (12,
  // 13). Translating first would put its corner at (20, 30).
  path.addPath(Path::rect(RectF(0, 0, 1, 1)),
               AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 10)));
  expectRect(path.boundingBox(), RectF(0, 0, 12, 13), "two rectangles");

  // Copies are independent values.
  Path copy = path;
  copy.addRect(RectF(-5, -5, 1, 1));
  expectRect(path.boundingBox(), RectF(0, 0, 12, 13), "original after the copy changed");
  Path moved = std::move(copy);
  expectRect(moved.boundingBox(), RectF(-5, -5, 17, 18), "moved");
}

}  // namespace
}  // namespace lumatel
