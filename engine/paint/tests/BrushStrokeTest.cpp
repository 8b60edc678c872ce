#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/OmbrelEngine.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/PaperGrain.h"
#include "engine/paint/tests/BrushTestSupport.h"

namespace lumatel {
namespace {

using namespace brushtest;

TEST(BrushStrokeTest, StrokePointsClampTheirPressure) {
  struct Case {
    double pressure, expected;
  };
  const Case cases[] = {{1.7, 1}, {-0.2, 0}, {std::nan(""), 0}, {0.25, 0.25}};
  for (const Case& c : cases) {
    const StrokePoint point(3, 4, c.pressure, 0.5, -0.5, 9);
    EXPECT_EQ(point.pressure, c.expected) << c.pressure;
    EXPECT_EQ(point, StrokePoint(3, 4, c.expected, 0.5, -0.5, 9)) << c.pressure;
  }
  EXPECT_NE(StrokePoint(3, 4, 1, 0, 0, 1), StrokePoint(3, 4, 1, 0, 0, 2));
}

TEST(BrushStrokeTest, SpacingWalkCountsDabs) {
  struct Case {
    std::string name;
    double size, spacing, stabilizer;
    std::vector<double> xs;
    int dabs;
  };
  const Case cases[] = {
      // Spacing 2 px: dabs at 0, 2, 4, 6, 8 and 10.
      {"two samples", 20, 0.1, 0, {0, 10}, 6},
      // 1 px short of the next dab: nothing, and 1 px still to go ...
      {"short move", 20, 0.1, 0, {0, 10, 11}, 6},
      // ... which the next pixel covers.
      {"owed distance", 20, 0.1, 0, {0, 10, 11, 12}, 7},
      // Never below half a pixel: 20 dabs over 10 px after the first.
      {"half-pixel floor", 1, 0.02, 0, {0, 10}, 21},
      {"still sample", 20, 0.1, 0, {5, 5, 5}, 1},
      {"single sample", 20, 0.1, 0, {5}, 1},
      {"single sample, stabilized", 20, 0.1, 60, {5}, 1},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(64, 16);
    BrushStroke stroke(document, active(document),
                       brush(BrushKind::paint,
                             [&](BrushSettings& b) {
                               b.size = c.size;
                               b.spacing = c.spacing;
                               b.stabilizer = c.stabilizer;
                             }),
                       OmbrelColor::black, 1);
    for (const StrokePoint& p : row(8, c.xs)) stroke.add(p);
    EXPECT_EQ(stroke.dabCount(), c.dabs) << c.name;
    stroke.end();
    EXPECT_EQ(stroke.dabCount(), c.dabs) << c.name;
  }
}

TEST(BrushStrokeTest, SpacingFollowsThePressureOfEachDab) {
  // The spacing is 8 × (0.25 + 0.75 × pressure) px and the dab diameter 4 × the same factor,
  // so the hard dabs stay apart while the pressure falls from 1 to 0 and each shows where it
  // fell. Worked by hand: each dab's pressure sets the distance to the next.
  struct Dab {
    double x, pressure;
  };
  const Dab expected[] = {{3, 1},
                          {11, 0.8},
                          {17.8, 0.63},
                          {23.58, 0.4855},
                          {28.493, 0.362675},
                          {32.66905, 0.2582738},
                          {36.2186925, 0.1695327},
                          {39.2358887, 0.0941028},
                          {41.8005055, 0.0299874}};
  OmbrelDocument document(48, 20);
  const BrushSettings settings = brush(BrushKind::paint, [](BrushSettings& b) {
    b.size = 4;
    b.spacing = 2;
    b.hardness = 1;
    b.pressureSize = true;
    b.minSize = 0.25;
  });
  BrushStroke stroke(document, active(document), settings, OmbrelColor::black, 1);
  stroke.add(StrokePoint(3, 10.5, 1));
  stroke.add(StrokePoint(43, 10.5, 0));
  stroke.end();
  EXPECT_EQ(stroke.dabCount(), 9);
  // Along the row through the centres a hard dab of radius r covers r + 0.5 − distance.
  std::vector<int> alphas(48, 0);
  for (const Dab& dab : expected) {
    const double r = std::max(0.5, 2 * (0.25 + 0.75 * dab.pressure));
    for (int x = 0; x < 48; ++x) {
      const double a = std::min(1.0, r + 0.5 - std::abs(x + 0.5 - dab.x));
      if (a > 0) alphas[x] = std::max(alphas[x], static_cast<int>(255 * a + 0.5));
    }
  }
  for (int x = 0; x < 48; ++x) {
    EXPECT_NEAR(active(document)->pixel(x, 10)[3], alphas[x], 1) << x;
  }
}

TEST(BrushStrokeTest, StabilizerTrailsAndEndCatchesUp) {
  // Tiny hard dabs every half pixel draw a line whose end shows where the walk got to.
  OmbrelDocument document(128, 8);
  const BrushSettings settings = brush(BrushKind::paint, [](BrushSettings& b) {
    b.size = 1;
    b.spacing = 0.02;
    b.hardness = 1;
    b.stabilizer = 50;
  });
  const Layer& layer = *active(document);
  BrushStroke stroke(document, active(document), settings, OmbrelColor::black, 1);
  stroke.add(StrokePoint(0.5, 4.5));
  stroke.add(StrokePoint(100.5, 4.5));
  // The smoothed point moved 1 − 0.95 × √0.5 ≈ 0.328 of the way, to x ≈ 33.3.
  EXPECT_GT(layer.pixel(32, 4)[3], 0);
  EXPECT_EQ(layer.pixel(34, 4)[3], 0);
  stroke.end();
  EXPECT_GT(layer.pixel(100, 4)[3], 0);
  EXPECT_EQ(layer.pixel(101, 4)[3], 0);
  for (int x = 0; x <= 100; ++x) ASSERT_GT(layer.pixel(x, 4)[3], 0) << x;
  // An ended stroke takes no more samples.
  const int dabs = stroke.dabCount();
  stroke.add(StrokePoint(120, 4.5));
  EXPECT_EQ(stroke.dabCount(), dabs);
}

// Such samples once sent the walk, or the stabilizer's catch-up at the end, into an endless
// loop.
TEST(BrushStrokeTest, SamplesWithoutAFinitePositionAreIgnored) {
  const double nan = std::nan("");
  const double infinity = std::numeric_limits<double>::infinity();
  for (const double stabilizer : {0.0, 50.0}) {
    SCOPED_TRACE(stabilizer);
    const BrushSettings settings =
        brush(BrushKind::paint, [&](BrushSettings& b) { b.stabilizer = stabilizer; });
    const auto paint = [&](const std::vector<StrokePoint>& points) {
      OmbrelDocument document(64, 64);
      BrushStroke stroke(document, active(document), settings, OmbrelColor::black, 1);
      for (const StrokePoint& point : points) stroke.add(point);
      stroke.end();
      return std::pair(stroke.dabCount(), active(document)->tileSet().fingerprint());
    };
    const std::vector<StrokePoint> finite = {StrokePoint(10, 10), StrokePoint(30, 20)};
    EXPECT_EQ(paint({StrokePoint(infinity, 10), StrokePoint(10, 10), StrokePoint(nan, 40),
                     StrokePoint(30, -infinity), StrokePoint(30, 20), StrokePoint(infinity, 20)}),
              paint(finite));
    EXPECT_EQ(paint({StrokePoint(nan, 10), StrokePoint(5, infinity)}).first, 0);
  }
}

TEST(BrushStrokeTest, EndWithoutStabilizerAddsNothing) {
  OmbrelDocument document(64, 64);
  BrushStroke stroke(document, active(document), brush(BrushKind::paint), OmbrelColor::black, 1);
  stroke.add(StrokePoint(10, 10));
  stroke.add(StrokePoint(30, 10));
  const IRect dirty = stroke.dirty();
  const int dabs = stroke.dabCount();
  stroke.end();
  EXPECT_EQ(stroke.dirty(), dirty);
  EXPECT_EQ(stroke.dabCount(), dabs);
}

TEST(BrushStrokeTest, HoldBuildsUpAtTheLastPoint) {
  struct Case {
    std::string name;
    bool airbrush, spray, sampleFirst;
    std::vector<double> holds;
    int dabs;  // after the holds, the sample's own dab included
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      // 0.125 s at 20 dabs/s owes 2.5 dabs: two now, and the half with the next 0.025 s.
      {"airbrush", true, false, true, {0.125}, 3},
      {"carry", true, false, true, {0.125, 0.025}, 4},
      {"spray", false, true, true, {0.1}, 3},
      {"neither", false, false, true, {1}, 1},
      {"before any sample", true, false, false, {1}, 0},
      {"no time", true, false, true, {0, -1, std::nan("")}, 1},
      // A rest adds at most ten seconds of build-up, however long it was.
      {"long rest", true, false, true, {3600}, 201},
      {"endless rest", true, false, true, {infinity}, 201},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(32, 32);
    BrushStroke stroke(document, active(document),
                       brush(BrushKind::paint,
                             [&](BrushSettings& b) {
                               b.airbrush = c.airbrush;
                               b.spray = c.spray;
                               b.airbrushRate = 20;
                               b.sprayDensity = 1;
                             }),
                       OmbrelColor::black, 1);
    if (c.sampleFirst) stroke.add(StrokePoint(16, 16));
    for (double seconds : c.holds) stroke.hold(seconds);
    EXPECT_EQ(stroke.dabCount(), c.dabs) << c.name;
  }
}

TEST(BrushStrokeTest, StartFreezesTheLayerAndKeepsItsTiles) {
  OmbrelDocument document(300, 300, 72, OmbrelColor::white);
  const LayerPtr& background = document.layers()[0];
  background->writableTile(3);  // unfrozen again, as after a write since the last capture
  const std::vector<TilePtr> original = background->tiles();
  BrushStroke stroke(document, background, brush(BrushKind::paint), OmbrelColor::black, 1);
  for (const TilePtr& tile : background->tiles()) EXPECT_TRUE(tile->frozen());
  stroke.add(StrokePoint(10, 10));
  stroke.end();
  // Only the tile under the dab was copied; the original is untouched.
  EXPECT_NE(background->tiles()[0], original[0]);
  EXPECT_EQ(original[0]->pixels()[(10 * 256 + 10) * 4], 255);
  EXPECT_EQ(background->pixel(10, 10), (RGBA8{0, 0, 0, 255}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(background->tiles()[i], original[i]) << i;
}

TEST(PaperGrainTest, IsTheFixedTexture) {
  const PaperGrain::Texels& values = PaperGrain::values();
  EXPECT_EQ(values.size(), 65'536u);
  EXPECT_EQ(&values, &PaperGrain::values());
  for (float v : values) ASSERT_TRUE(v >= 0 && v <= 1) << v;
  // Worked out independently from the generation's definition.
  EXPECT_EQ(OmbrelEngine::fnv(values.data(), values.size() * sizeof(float)), 0x516f22000a2822d0ull);
  EXPECT_FLOAT_EQ(values[12345], 0.28405317664146423f);
}

}  // namespace
}  // namespace lumatel
