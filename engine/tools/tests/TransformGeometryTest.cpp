#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/tools/Bezier.h"
#include "engine/tools/Homography.h"
#include "engine/tools/MeshWarp.h"
#include "engine/tools/tests/ToolPictures.h"

namespace lumatel {
namespace {

using Matrix = std::array<double, 9>;

TEST(HomographyTest, SquareToQuadrilateral) {
  struct Case {
    std::string name;
    std::vector<PointF> corners;
    Matrix m;
  };
  const Case cases[] = {
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"parallelogram", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {2, 0, 0, 0, 2, 0, 0, 0, 1}},
      // sx = -2, sy = 0, den = -4: g = 0, h = 1.
      {"trapezoid", {{0, 0}, {4, 0}, {3, 2}, {1, 2}}, {4, 2, 0, 0, 4, 0, 0, 1, 1}},
      // Collinear corners: den = 0, so the map stays affine.
      {"degenerate", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1, 3, 0, 0, 0, 0, 0, 0, 1}},
      {"too few corners", {{5, 5}, {6, 5}, {6, 6}}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Homography::unitSquare(c.corners).m, c.m) << c.name;
  }
}

TEST(HomographyTest, MapsTheUnitSquaresCornersOntoATrueQuadrilateral) {
  const std::vector<PointF> corners{{0, 0}, {4, 0}, {3, 2}, {1, 2}};
  const Homography h = Homography::unitSquare(corners);
  EXPECT_EQ(h.map(0, 0), (PointF{0, 0}));
  EXPECT_EQ(h.map(1, 0), (PointF{4, 0}));
  EXPECT_EQ(h.map(1, 1), (PointF{3, 2}));
  EXPECT_EQ(h.map(0, 1), (PointF{1, 2}));
  // w = 1 + v: the middle of the square lands above the middle of the trapezoid.
  EXPECT_EQ(h.map(0.5, 0.5), (PointF{3.0 / 1.5, 2.0 / 1.5}));
}

TEST(HomographyTest, AVanishingWeightGivesPointsThatAreNotFinite) {
  // A bow tie: the two right corners swapped, so w = 0 somewhere inside the square.
  const std::vector<PointF> corners{{0, 0}, {4, 4}, {4, 0}, {0, 4}};
  const Homography h = Homography::unitSquare(corners);
  bool infinite = false;
  for (int k = 0; k <= 64; ++k) {
    const PointF p = h.map(k / 64.0, k / 64.0);
    infinite = infinite || !std::isfinite(p.x) || !std::isfinite(p.y);
  }
  EXPECT_TRUE(infinite);
}

// A net spaced at thirds over (10, 20, 30, 60).
std::array<PointF, 16> thirdsNet() {
  std::array<PointF, 16> net;
  for (int k = 0; k < 16; ++k) net[k] = {10 + (30.0 * (k % 4)) / 3, 20 + (60.0 * (k / 4)) / 3};
  return net;
}

TEST(BezierTest, AnEvenNetIsTheBilinearRectangle) {
  const std::array<PointF, 16> net = thirdsNet();
  EXPECT_EQ(Bezier::patch(net, 0.5, 0.5), (PointF{25, 50}));
  EXPECT_EQ(Bezier::patch(net, 0, 0), net[0]);
  EXPECT_EQ(Bezier::patch(net, 1, 0), net[3]);
  EXPECT_EQ(Bezier::patch(net, 0, 1), net[12]);
  EXPECT_EQ(Bezier::patch(net, 1, 1), net[15]);
  const PointF p = Bezier::patch(net, 0.25, 0.75);
  EXPECT_NEAR(p.x, 17.5, 1e-12);
  EXPECT_NEAR(p.y, 65, 1e-12);
  EXPECT_EQ(Bezier::patch(std::span<const PointF>(net).first(15), 0.5, 0.5), (PointF{0, 0}));
}

TEST(BezierTest, InnerPointsPullTheMiddleAndCornersMoveExactly) {
  std::array<PointF, 16> net = thirdsNet();
  net[5].x += 8;  // an inner control point
  // Its weight at the middle is B1(0.5)^2 = 0.140625; the corners do not feel it.
  EXPECT_EQ(Bezier::patch(net, 0.5, 0.5), (PointF{25 + 8 * 0.140625, 50}));
  EXPECT_EQ(Bezier::patch(net, 0, 0), net[0]);
  EXPECT_EQ(Bezier::patch(net, 1, 1), net[15]);
  net[15] = {70, 95};
  EXPECT_EQ(Bezier::patch(net, 1, 1), (PointF{70, 95}));
}

TEST(MeshWarpTest, TriangleMapsTakeSourceCornersOntoTargets) {
  const std::array<PointF, 3> source{PointF{10, 20}, PointF{40, 20}, PointF{40, 50}};
  const std::array<PointF, 3> target{PointF{3, 4}, PointF{70, 15}, PointF{55, 90}};
  const auto map = MeshWarp::triangleMap(source, target);
  ASSERT_TRUE(map.has_value());
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(map->apply(source[k]).x, target[k].x, 1e-12) << k;
    EXPECT_NEAR(map->apply(source[k]).y, target[k].y, 1e-12) << k;
  }
  // Twice the area 0.9e-9: below the threshold.
  EXPECT_FALSE(MeshWarp::triangleMap({PointF{0, 0}, PointF{1, 0}, PointF{0, 0.9e-9}}, target));
  EXPECT_FALSE(MeshWarp::triangleMap({PointF{0, 0}, PointF{1, 1}, PointF{2, 2}}, target));
  EXPECT_TRUE(MeshWarp::triangleMap({PointF{0, 0}, PointF{1, 0}, PointF{0, 1.1e-9}}, target));
}

TEST(MeshWarpTest, ClipTrianglesGrowFromTheirCentroid) {
  const std::array<PointF, 3> t{PointF{0, 0}, PointF{6, 0}, PointF{0, 6}};
  const std::array<PointF, 3> g = MeshWarp::grown(t, 0.7);
  const PointF c{2, 2};
  for (int k = 0; k < 3; ++k) {
    const double before = std::hypot(t[k].x - c.x, t[k].y - c.y);
    const double after = std::hypot(g[k].x - c.x, g[k].y - c.y);
    EXPECT_NEAR(after - before, 0.7, 1e-12) << k;
  }
  // A triangle shrunk to its centroid stays where it is instead of dividing by zero.
  const std::array<PointF, 3> dot{PointF{5, 5}, PointF{5, 5}, PointF{5, 5}};
  EXPECT_EQ(MeshWarp::grown(dot, 0.7), dot);
}

// A 32 x 32 opaque picture whose pixels all differ, drawn through lattices onto a 48 x 48
// surface in canvas coordinates.
struct MeshFixture {
  RGBABuffer picture = testing::picture(32, 32, [](int x, int y) {
    return RGBA8{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 90, 255};
  });

  RGBABuffer draw(const MeshWarp::Lattice& lattice, const RectF& source = RectF(0, 0, 32, 32)) {
    RGBABuffer out(48, 48);
    MeshWarp::draw(picture, source, lattice, {out.data(), 48, 48, 48 * 4, {}});
    return out;
  }

  // The even (n + 1) x (n + 1) grid over (0, 0, 32, 32), moved by (dx, dy).
  static MeshWarp::Lattice grid(int n, double dx = 0, double dy = 0) {
    MeshWarp::Lattice lattice(n + 1, std::vector<PointF>(n + 1));
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) lattice[j][i] = {32.0 * i / n + dx, 32.0 * j / n + dy};
    }
    return lattice;
  }
};

TEST(MeshWarpTest, AMovedLatticeMovesThePictureWithoutSeams) {
  MeshFixture f;
  const RGBABuffer out = f.draw(MeshFixture::grid(4, 5, 3));
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      const RGBA8 got = out.pixel(x, y);
      const bool inside = x >= 5 && x < 37 && y >= 3 && y < 35;
      if (!inside) {
        EXPECT_EQ(got[3], 0) << x << "," << y;
        continue;
      }
      // Along the diagonals both triangles' grown clips cover part of a pixel, so it shows
      // 241 / 255 of the picture there; its colour stays that of the picture.
      const RGBA8 want = f.picture.pixel(x - 5, y - 3);
      EXPECT_GE(got[3], 241) << x << "," << y;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c] * 255.0 / got[3], want[c], 2) << x << "," << y << " " << c;
      }
    }
  }
}

TEST(MeshWarpTest, DrawsNothingForAOneRowLatticeOrAFlatSource) {
  MeshFixture f;
  MeshWarp::Lattice oneRow = MeshFixture::grid(4);
  oneRow.resize(1);
  EXPECT_EQ(f.draw(oneRow).fingerprint(), RGBABuffer(48, 48).fingerprint());
  EXPECT_EQ(f.draw(MeshFixture::grid(4), RectF(0, 0, 0, 32)).fingerprint(),
            RGBABuffer(48, 48).fingerprint());
  // A row that lacks points leaves its cells out without reading past it.
  MeshWarp::Lattice ragged = MeshFixture::grid(2);
  ragged[1].resize(1);
  EXPECT_EQ(f.draw(ragged).fingerprint(), RGBABuffer(48, 48).fingerprint());
}

TEST(MeshWarpTest, TrianglesWithPointsThatAreNotFiniteOrFarAreLeftOut) {
  struct Case {
    std::string name;
    PointF point;
  };
  const Case cases[] = {
      {"not a number", {std::numeric_limits<double>::quiet_NaN(), 0}},
      {"infinite", {std::numeric_limits<double>::infinity(), 0}},
      {"far away", {-1e30, 1e30}},
  };
  for (const Case& c : cases) {
    MeshFixture f;
    MeshWarp::Lattice lattice = MeshFixture::grid(2);
    lattice[0][0] = c.point;  // a corner of the top-left cell's two triangles only
    const RGBABuffer out = f.draw(lattice);
    EXPECT_EQ(out.pixel(4, 4)[3], 0) << c.name;
    EXPECT_EQ(out.pixel(28, 4)[3], 255) << c.name;
    EXPECT_EQ(out.pixel(4, 28)[3], 255) << c.name;
    EXPECT_EQ(out.pixel(28, 20)[3], 255) << c.name;
  }
}

}  // namespace
}  // namespace lumatel
