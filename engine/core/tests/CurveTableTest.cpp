/*
 * Samples curves through curveTable and checks the entries against worked numbers, straight lines
 * and general rules such as rising order and a 0 to 1 range. Entry j of a table with n entries is
 * the curve at input j / (n - 1), and the expected values are derived from that spacing. Some
 * comparisons are exact and others allow a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/CurveTable.h"

namespace lumatel {
namespace {

using Points = std::vector<CurvePoint>;

TEST(CurveTableTest, WorkedTables) {
  struct Case {
    std::string name;
    Points points;
    // Its length is also the table size that is requested, so adding a value moves the inputs at
    // which the curve is sampled.
    std::vector<float> expected;
    float tolerance;
  };
  // Eleven entries sample at steps of 0.1. The line from (0.2, 0.1) to (0.8, 0.9) gives 0.1 + 0.8
  // * 0.1 / 0.6 = 0.2333 at 0.3, and outside the points the end heights continue. A tolerance of 0
  // demands an exact match.
  const Case cases[] = {
      {"s-curve through 0.75", {{0, 0}, {0.5, 0.75}, {1, 1}}, {0, 0.75f, 1}, 0},
      {"endpoints inside the range",
       {{0.2, 0.1}, {0.8, 0.9}},
       {0.1f, 0.1f, 0.1f, 0.2333f, 0.3667f, 0.5f, 0.6333f, 0.7667f, 0.9f, 0.9f, 0.9f},
       5e-5f},
      {"one point is its y everywhere, unclamped", {{0.3, 1.7}}, {1.7f, 1.7f, 1.7f, 1.7f}, 0},
      {"two points clamp", {{0.3, 1.7}, {1, 1}}, {1, 1, 1, 1, 1}, 0},
      {"step at the same x", {{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}}, {0, 0.2f, 1}, 0},
      {"step at the last x takes the last point", {{0, 0}, {1, 0.2}, {1, 0.8}}, {0, 0.8f}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<float> table = curveTable(c.points, static_cast<int>(c.expected.size()));
    ASSERT_EQ(table.size(), c.expected.size()) << c.name;
    for (std::size_t j = 0; j < table.size(); ++j) {
      EXPECT_NEAR(table[j], c.expected[j], c.tolerance) << c.name << " entry " << j;
    }
  }
}

TEST(CurveTableTest, IdentityAndStraightLines) {
  // No points, the plain diagonal and the diagonal given backwards must all produce the identity
  // table.
  for (const Points& points : {Points{}, Points{{0, 0}, {1, 1}}, Points{{1, 1}, {0, 0}}}) {
    const std::vector<float> table = curveTable(points, 1024);
    ASSERT_EQ(table.size(), 1024u);
    for (int j = 0; j < 1024; ++j) {
      // The quotient is formed in double and narrowed once; dividing in float could differ in the
      // last bit and fail this exact check.
      ASSERT_EQ(table[j], static_cast<float>(j / 1023.0)) << points.size() << " points, " << j;
    }
  }
  const std::vector<float> lifted = curveTable({{0, 0.2}, {1, 1}}, 1024);
  for (int j = 0; j < 1024; ++j) ASSERT_NEAR(lifted[j], 0.2 + 0.8 * j / 1023.0, 1e-6) << j;
}

TEST(CurveTableTest, MidpointNeighbours) {
  const std::vector<float> table = curveTable({{0, 0}, {0.5, 0.75}, {1, 1}}, 1024);
  // With 1024 entries the point at 0.5 falls between entries 511 and 512. The slope there is about
  // 1, so the two lie half a step, roughly 0.0005, below and above 0.75.
  EXPECT_NEAR(table[511], 0.7495, 5e-5);
  EXPECT_NEAR(table[512], 0.7505, 5e-5);
  EXPECT_NEAR(table[513], 0.7515, 5e-5);
}

// Rising runs of points give rising tables, peaks stay at their height, and nothing leaves
// 0...1 however steep the curve.
TEST(CurveTableTest, MonotoneWithoutOvershoot) {
  struct Case {
    std::string name;
    Points points;
    bool rising;
    // The height of the tallest point, which the table must not pass. For the shallow peak that is
    // 0.6, so a curve bulging above its point fails even though it stays below 1.
    float ceiling;
  };
  const Case cases[] = {
      {"gentle s-curve", {{0, 0}, {0.5, 0.75}, {1, 1}}, true, 1},
      {"steep then flat", {{0, 0}, {0.1, 0.9}, {0.2, 0.95}, {1, 1}}, true, 1},
      {"plateau", {{0, 0}, {0.3, 0.5}, {0.6, 0.5}, {1, 1}}, true, 1},
      {"peak", {{0, 0}, {0.5, 1}, {1, 0}}, false, 1},
      {"shallow peak", {{0, 0}, {0.5, 0.6}, {1, 0}}, false, 0.6f},
  };
  for (const Case& c : cases) {
    const std::vector<float> table = curveTable(c.points, 1024);
    for (int j = 0; j < 1024; ++j) {
      ASSERT_GE(table[j], 0) << c.name << " " << j;
      ASSERT_LE(table[j], c.ceiling) << c.name << " " << j;
      if (c.rising && j > 0) {
        ASSERT_GE(table[j], table[j - 1]) << c.name << " " << j;
      }
    }
    EXPECT_EQ(table.front(), static_cast<float>(c.points.front().y)) << c.name;
    EXPECT_EQ(table.back(), static_cast<float>(c.points.back().y)) << c.name;
  }
  const std::vector<float> steep = curveTable({{0, 0}, {0.1, 0.9}, {0.2, 0.95}, {1, 1}}, 21);
  // Steps are 0.05 wide here, so entries 2 and 4 fall on the points at 0.1 and 0.2 and must equal
  // their heights. Entry 3 lies between them, where a loose curve would overshoot after the steep
  // rise.
  EXPECT_EQ(steep[2], 0.9f);
  EXPECT_EQ(steep[4], 0.95f);
  for (int j = 2; j <= 4; ++j) EXPECT_LE(steep[j], 0.95f) << j;
}

TEST(CurveTableTest, OrderOfPointsDoesNotMatter) {
  const Points sorted{{0, 0.1}, {0.25, 0.3}, {0.5, 0.45}, {0.75, 0.8}, {1, 0.9}};
  const Points shuffled{{0.75, 0.8}, {0, 0.1}, {1, 0.9}, {0.5, 0.45}, {0.25, 0.3}};
  EXPECT_EQ(curveTable(shuffled, 1024), curveTable(sorted, 1024));
}

TEST(CurveTableTest, SizesAndDegenerateInput) {
  EXPECT_TRUE(curveTable({{0, 0}, {1, 1}}, 0).empty());
  EXPECT_TRUE(curveTable({{0, 0}, {1, 1}}, -3).empty());
  // One entry samples the curve at input 0 rather than dividing zero by zero.
  EXPECT_EQ(curveTable({{0, 0.25}, {1, 1}}, 1), std::vector<float>{0.25f});
  EXPECT_EQ(curveTable({{0.5, 0.6}}, 1), std::vector<float>{0.6f});
  // Stored points that are not numbers still give a table of 0...1 values and never crash.
  const double nan = std::nan("");
  for (const Points& points : {Points{{nan, 0.5}, {0, 0}, {1, 1}}, Points{{0, nan}, {1, 1}},
                               Points{{0, 0}, {nan, nan}, {0.5, 0.5}, {1, 1}}}) {
    const std::vector<float> table = curveTable(points, 64);
    ASSERT_EQ(table.size(), 64u);
    // A NaN entry fails both comparisons, so this rejects it along with values out of range.
    for (float v : table) ASSERT_TRUE(v >= 0 && v <= 1) << v;
  }
}

}  // namespace
}  // namespace lumatel
