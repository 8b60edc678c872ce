/*
 * Pins down the integer rectangle: combining two of them, insetting, rounding a RectF outwards to
 * whole pixels, and the JSON form. Tables of named cases cover the ordinary and the empty inputs.
 * Two rules recur: a result without area may come back as all zeros, and coordinates beyond 64
 * bits stop at the limits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/IRect.h"
#include "platform/foundation/Json.h"

namespace lumatel {
namespace {

TEST(IRectTest, IntersectionAndUnion) {
  struct Case {
    const char* name;
    IRect a, b, intersection, united;
  };
  // Rectangles that only share an edge do not intersect, yet their union spans both: x runs from 0
  // to 15. A union ignores an empty side, and when both are empty the argument returns unchanged,
  // even with its width of -1.
  const Case cases[] = {
      {"touching edges", {0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}, {0, 0, 15, 10}},
      {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {"empty receiver", {0, 0, 0, 0}, {5, 5, 2, 2}, {0, 0, 0, 0}, {5, 5, 2, 2}},
      {"empty argument", {5, 5, 2, 2}, {1, 1, 0, 3}, {0, 0, 0, 0}, {5, 5, 2, 2}},
      {"both empty gives the argument", {1, 1, 0, 3}, {2, 2, -1, 4}, {0, 0, 0, 0}, {2, 2, -1, 4}},
      {"contained", {0, 0, 100, 100}, {10, 20, 5, 5}, {10, 20, 5, 5}, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.intersection(c.b), c.intersection) << c.name;
    EXPECT_EQ(c.a.unionWith(c.b), c.united) << c.name;
  }
}

TEST(IRectTest, InsetEdgesAndDescription) {
  // Each side moves by the inset, so the size changes by twice as much: 10 + 3 = 13 and 20 - 6 =
  // 14.
  EXPECT_EQ((IRect{10, 10, 20, 20}.insetBy(3)), (IRect{13, 13, 14, 14}));
  EXPECT_EQ((IRect{10, 10, 20, 20}.insetBy(-2)), (IRect{8, 8, 24, 24}));
  EXPECT_TRUE((IRect{0, 0, 4, 4}.insetBy(2).isEmpty()));
  EXPECT_EQ((IRect{3, 4, 5, 6}.maxX()), 8);
  EXPECT_EQ((IRect{3, 4, 5, 6}.maxY()), 10);
  EXPECT_EQ((IRect{3, 4, 5, 6}.description()), "(3,4 5x6)");
  EXPECT_EQ((IRect{-1, 0, 2, 2}.description()), "(-1,0 2x2)");
  EXPECT_EQ((IRect{0, 0, 256, 256}.description()), "(0,0 256x256)");
}

TEST(IRectTest, Covering) {
  struct Case {
    const char* name;
    RectF rect;
    IRect expected;
  };
  // The near edge rounds down and the far edge up: 0.5 to 1.5 becomes 0 to 2. At x 1.5 a zero
  // width still spans 1 to 2, whereas y 3 is already whole and keeps height 0.
  const Case cases[] = {
      {"fractional", RectF(0.5, 0.5, 1.0, 1.0), {0, 0, 2, 2}},
      {"negative origin", RectF(-0.5, 2, 1, 1), {-1, 2, 2, 1}},
      {"zero size at a fraction covers one pixel", RectF(1.5, 3, 0, 0), {1, 3, 1, 0}},
      {"negative size is standardised", RectF(10, 10, -4, -2), {6, 8, 4, 2}},
      {"null", RectF::null(), {0, 0, 0, 0}},
      {"infinite", RectF::infinite(), {0, 0, 0, 0}},
      {"not a number", RectF(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(IRect::covering(c.rect), c.expected) << c.name;
}

TEST(IRectTest, HugeCoordinatesSaturateInsteadOfOverflowing) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  const IRect far = IRect::covering(RectF(1e300, 0, 10, 10));
  EXPECT_EQ(far.x, max);
  // Both edges saturate to the same value, so nothing is left between them.
  EXPECT_EQ(far.w, 0);
  EXPECT_EQ(IRect::covering(RectF(-1e300, 0, 2e300, 1)).w, max);
  EXPECT_EQ((IRect{max - 1, 0, 10, 10}.maxX()), max);
  // The right edge is min + max = -1, which falls short of 0.
  EXPECT_EQ((IRect{min, min, max, max}.intersection({0, 0, 10, 10})), (IRect{0, 0, 0, 0}));
  EXPECT_EQ((IRect{0, 0, 1, 1}.insetBy(min).w), max);
}

TEST(IRectTest, StoredForm) {
  const IRect rect{-3, 4, 50, 60};
  const Json json = rect.toJson();
  EXPECT_EQ(json.dump(), R"({"x":-3,"y":4,"w":50,"h":60})");
  EXPECT_EQ(IRect::fromJson(json), rect);
  // A whole number written as 1.0 is accepted and unknown keys are ignored.
  EXPECT_EQ(IRect::fromJson(parseJson(R"({"x":1.0,"y":2,"w":3,"h":4,"extra":true})")),
            (IRect{1, 2, 3, 4}));

  // All of these are valid JSON, so the refusal has to come from fromJson: a missing key, a
  // fraction, a string, a boolean, and an array in place of an object.
  const char* bad[] = {
      R"({"x":1,"y":2,"w":3})",
      R"({"x":1.5,"y":2,"w":3,"h":4})",
      R"({"x":"1","y":2,"w":3,"h":4})",
      R"({"x":true,"y":2,"w":3,"h":4})",
      R"([1,2,3,4])",
  };
  for (const char* text : bad)
    EXPECT_THROW(IRect::fromJson(parseJson(text)), JsonDecodeError) << text;
}

}  // namespace
}  // namespace lumatel
