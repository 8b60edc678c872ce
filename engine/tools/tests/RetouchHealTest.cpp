#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/TileSet.h"
#include "engine/tools/RetouchStroke.h"
#include "engine/tools/tests/ToolPictures.h"

namespace lumatel {
namespace {

using testing::picture;

constexpr RGBA8 kSkin{224, 172, 140, 255};
constexpr RGBA8 kBlemish{110, 70, 55, 255};
constexpr RGBA8 kDarkRed{170, 95, 85, 255};

// Even skin with a dark blemish at (bx, by), turning dark red from x = 80 on.
RGBABuffer skin(double bx, double by, double blemishRadius = 5) {
  return picture(140, 90, [=](int x, int y) {
    if (std::hypot(x + 0.5 - bx, y + 0.5 - by) < blemishRadius) return kBlemish;
    return x >= 80 ? kDarkRed : kSkin;
  });
}

RetouchSettings heal(double size, double hardness, RetouchKind kind = RetouchKind::heal) {
  RetouchSettings s(kind);
  s.size = size;
  s.hardness = hardness;
  return s;
}

RGBABuffer stroked(const RGBABuffer& in, const RetouchSettings& s,
                   const std::vector<PointF>& points, RetouchOffset offset) {
  RetouchStroke stroke(TileSet::from(in), s, nullptr, std::nullopt, offset);
  for (const PointF& p : points) stroke.add(p);
  stroke.end();
  return stroke.result().toBuffer();
}

int farthest(const RGBA8& a, const RGBA8& b) {
  int d = 0;
  for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[c] - b[c]));
  return d;
}

// The healed disc around `centre`: every pixel's largest channel difference from `expected`.
int worstInside(const RGBABuffer& out, PointF centre, double r, const RGBA8& expected) {
  int worst = 0;
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      if (std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) < r) {
        worst = std::max(worst, farthest(out.pixel(x, y), expected));
      }
    }
  }
  return worst;
}

// A blemish healed from a dark red source takes the colour around it, not the source's; a plain
// clone from there would paint the source's colour. At the canvas edge the correction has no
// boundary on that side and uses the others.
TEST(RetouchHealTest, ABlemishTakesTheColourOfItsSurroundings) {
  struct Case {
    const char* what;
    PointF spot;
    RetouchOffset offset;
  };
  for (const Case& c :
       {Case{"in the middle", {40, 45}, {55, 0}}, Case{"at the left edge", {3, 45}, {85, 0}},
        Case{"in the top corner", {2, 2}, {90, 10}}}) {
    SCOPED_TRACE(c.what);
    const RGBABuffer in = skin(c.spot.x, c.spot.y);
    const RGBABuffer healed = stroked(in, heal(20, 1), {c.spot}, c.offset);
    EXPECT_LE(worstInside(healed, c.spot, 10, kSkin), 1);
    EXPECT_EQ(worstInside(stroked(in, heal(20, 1, RetouchKind::clone), {c.spot}, c.offset), c.spot,
                          10, kDarkRed),
              0);
  }
}

TEST(RetouchHealTest, ASourceOfTheSurroundingsColourGivesThePlainCloneBlend) {
  const RGBABuffer in = skin(40, 45);
  const std::vector<PointF> points{{36, 44}, {46, 47}};
  const RGBABuffer healed = stroked(in, heal(22, 0.4), points, {-28, 2});
  const RGBABuffer cloned = stroked(in, heal(22, 0.4, RetouchKind::clone), points, {-28, 2});
  EXPECT_EQ(healed.fingerprint(), cloned.fingerprint());
  EXPECT_LE(worstInside(healed, {40, 45}, 3, kSkin), 1);
}

// A textured picture healed from elsewhere: the correction moves the stroked pixels away from
// the clone's, and nothing the dabs did not cover changes, the 2-pixel margin around them
// included.
TEST(RetouchHealTest, OnlyThePixelsTheDabsCoveredChange) {
  const RGBABuffer in = picture(120, 80, [](int x, int y) {
    return RGBA8{static_cast<std::uint8_t>(90 + (x * 3 + y) % 60),
                 static_cast<std::uint8_t>(60 + x / 2 + (y * 7) % 20),
                 static_cast<std::uint8_t>(40 + (x + y * 5) % 50), 255};
  });
  const std::vector<PointF> points{{30, 30}, {60, 42}, {70, 60}};
  const RetouchOffset offset{28, -12};
  const RetouchSettings s = heal(16, 0.3);
  const RGBABuffer healed = stroked(in, s, points, offset);
  const RGBABuffer cloned = stroked(in, heal(16, 0.3, RetouchKind::clone), points, offset);
  int corrected = 0;
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      // Distance to the stroke's path, within which the dabs lie.
      double nearest = std::numeric_limits<double>::max();
      for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const PointF a = points[k], b = points[k + 1];
        const double vx = b.x - a.x, vy = b.y - a.y;
        const double u = std::clamp(
            ((x + 0.5 - a.x) * vx + (y + 0.5 - a.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x + 0.5 - a.x - u * vx, y + 0.5 - a.y - u * vy));
      }
      if (nearest >= 8.5) {
        ASSERT_EQ(healed.pixel(x, y), in.pixel(x, y)) << x << "," << y;
      }
      corrected += healed.pixel(x, y) != cloned.pixel(x, y);
    }
  }
  EXPECT_GT(corrected, 200);
}

TEST(RetouchHealTest, SpotHealingFindsAnEvenPlaceAndTheSpotGoes) {
  // A dark spot on skin, with a dark red area to its right that the search must avoid.
  const PointF spot{60, 45};
  const RGBABuffer in = picture(140, 90, [&](int x, int y) {
    if (std::hypot(x + 0.5 - spot.x, y + 0.5 - spot.y) < 3) return kBlemish;
    return x >= 72 ? kDarkRed : kSkin;
  });
  const TileSet raster = TileSet::from(in);
  const RetouchSettings s = heal(16, 0.5, RetouchKind::spotHeal);
  const RetouchOffset offset = RetouchStroke::autoSource(raster, spot, s.size * 0.5);
  EXPECT_EQ(in.pixel(static_cast<int>(spot.x) + offset.dx, static_cast<int>(spot.y) + offset.dy),
            kSkin);
  EXPECT_LT(spot.x + offset.dx + 8, 72);
  EXPECT_LE(worstInside(stroked(in, s, {spot}, offset), spot, 4, kSkin), 1);
}

TEST(RetouchHealTest, TheSpotSourceKeepsTheFirstOfEqualScoresAndFallsBackNearCorners) {
  const RGBABuffer even = picture(200, 200, [](int, int) { return kSkin; });
  const RGBABuffer small = picture(20, 20, [](int, int) { return kSkin; });
  struct Case {
    const char* what;
    const RGBABuffer* picture;
    PointF centre;
    double radius;
    RetouchOffset expected;
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"all equal: the nearest distance at angle 0", &even, {100.7, 100.2}, 10, {22, 0}},
      {"angle 0 and 30 and 60 leave the canvas: 90 degrees", &even, {185, 100}, 10, {0, 22}},
      {"nothing fits: twice the radius, truncated", &small, {2, 2}, 10.7, {21, 0}},
      {"a centre that is not a number", &even, {std::nan(""), 10}, 10, {0, 0}},
      {"an infinite radius", &even, {50, 50}, inf, {0, 0}},
      {"a huge radius fits nowhere", &even, {50, 50}, 1e300, {std::int64_t{1} << 60, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RetouchStroke::autoSource(TileSet::from(*c.picture), c.centre, c.radius), c.expected);
  }
}

// The healed disc ends at x = 255 while its ring of boundary pixels reaches x = 256 in the next
// tile, which the correction reads but never writes: that tile stays the target's own.
TEST(RetouchHealTest, TilesHoldingOnlyTheBoundaryStayShared) {
  const RGBABuffer in = picture(400, 100, [](int x, int y) {
    return RGBA8{static_cast<std::uint8_t>(100 + x % 50), static_cast<std::uint8_t>(80 + y % 30),
                 60, 255};
  });
  const TileSet target = TileSet::from(in);
  RetouchStroke stroke(target, heal(20, 1), nullptr, std::nullopt, {-60, 0});
  stroke.add({246.2, 50.5});
  stroke.end();
  EXPECT_NE(stroke.result().tile(0), target.tile(0));
  EXPECT_EQ(stroke.result().tile(1), target.tile(1));
  EXPECT_TRUE(target.tile(1)->frozen());
}

TEST(RetouchHealTest, AStrokeOffTheCanvasHealsNothing) {
  const RGBABuffer in = skin(40, 45);
  RetouchStroke stroke(TileSet::from(in), heal(20, 1), nullptr, std::nullopt, {10, 0});
  stroke.add({-500, -500});
  EXPECT_EQ(stroke.end(), IRect::zero);
  EXPECT_EQ(stroke.result().toBuffer().fingerprint(), in.fingerprint());
}

}  // namespace
}  // namespace lumatel
