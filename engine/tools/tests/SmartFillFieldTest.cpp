/*
 * Compares what Field reports about holes, patch centres and row spans with a plain walk over each
 * pixel. Each case builds a mask and a picture from a fixed seed, then calls setHole and
 * computeValid before any query. The first walk also writes a marker colour into each hole slot;
 * the last loop reads it back, so those two can't be swapped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/tools/SmartFillField.h"

namespace lumatel::SmartFill {
namespace {

// The compact hole and centre lists must answer exactly as a dense per-pixel field would:
// checked against brute force over every pixel, for masks from sparse specks to all hole.
TEST(SmartFillFieldTest, MatchesADensePerPixelField) {
  struct Case {
    const char* name;
    int w, h, radius;
    // Called once per pixel in row order with one generator per case, so a random mask is the same
    // on each run.
    std::function<bool(int x, int y, SeededRandom& random)> hole;
  };
  const Case cases[] = {
      {"no hole", 19, 13, 2, [](int, int, SeededRandom&) { return false; }},
      {"one pixel", 19, 13, 2, [](int x, int y, SeededRandom&) { return x == 9 && y == 6; }},
      {"sparse specks", 31, 23, 1, [](int, int, SeededRandom& r) { return r.next() % 10 == 0; }},
      {"dense specks", 31, 23, 1, [](int, int, SeededRandom& r) { return r.next() % 2 == 0; }},
      {"specks, radius 0", 17, 11, 0, [](int, int, SeededRandom& r) { return r.next() % 3 == 0; }},
      {"disc", 40, 30, 4,
       [](int x, int y, SeededRandom&) { return (x - 20) * (x - 20) + (y - 14) * (y - 14) < 30; }},
      {"bands touching the edges", 40, 30, 4,
       [](int x, int y, SeededRandom&) { return x < 2 || y == 29 || (x > 20 && x < 24); }},
      {"everything", 12, 12, 1, [](int, int, SeededRandom&) { return true; }},
      {"patch wider than the field", 8, 30, 4, [](int, int, SeededRandom&) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeededRandom random(5);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(c.w) * c.h), known(mask.size() * 4);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * c.w + x;
        // Known bytes stay below 128 and hole bytes start at it: a hole in column 0 gets exactly
        // 128, so the threshold itself has to count as hole.
        mask[i] = c.hole(x, y, random) ? 128 + (x % 128) : x % 128;
        for (int k = 0; k < 4; ++k) known[i * 4 + k] = static_cast<std::uint8_t>(i * 4 + k);
      }
    }
    const auto isHole = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < c.w && y < c.h &&
             mask[static_cast<std::size_t>(y) * c.w + x] >= 128;
    };

    Field<std::uint8_t> field(c.w, c.h, c.radius, known.data(), c.w * 4);
    field.setHole(mask.data(), c.w, 128);
    field.computeValid();

    std::int32_t slot = 0;
    std::vector<std::pair<int, int>> valid;
    for (int y = -1; y <= c.h; ++y) {
      for (int x = -1; x <= c.w; ++x) {
        if (isHole(x, y)) {
          ASSERT_EQ(field.slotAt(x, y), slot) << x << ", " << y;
          ASSERT_EQ(field.holeX(slot), x);
          ASSERT_EQ(field.holeY(slot), y);
          // Markers start at 1000, above any byte value, so a hole colour can't be mistaken for a
          // known one.
          field.px(slot)[0] = 1000.0f + slot;
          ++slot;
        } else {
          ASSERT_EQ(field.slotAt(x, y), -1) << x << ", " << y;
        }
        // A centre is valid when its whole patch lies inside the picture and touches no hole. With
        // width 8 and radius 4 this asks for x >= 4 and x < 4, so no centre qualifies.
        bool isValid = x >= c.radius && y >= c.radius && x < c.w - c.radius && y < c.h - c.radius;
        for (int dy = -c.radius; isValid && dy <= c.radius; ++dy) {
          for (int dx = -c.radius; dx <= c.radius; ++dx) isValid &= !isHole(x + dx, y + dy);
        }
        ASSERT_EQ(field.isValid(x, y), isValid) << x << ", " << y;
        if (isValid) valid.emplace_back(x, y);
      }
    }
    EXPECT_EQ(field.holeCount(), slot);
    ASSERT_EQ(field.validCount(), static_cast<std::int64_t>(valid.size()));
    for (std::size_t k = 0; k < valid.size(); ++k) {
      int x = -1, y = -1;
      field.validCentre(static_cast<std::int64_t>(k), x, y);
      ASSERT_EQ(std::make_pair(x, y), valid[k]) << "valid centre " << k;
    }

    // Spans cover any column range exactly, in order, with the slots of the hole pixels.
    for (int y = 0; y < c.h; ++y) {
      for (int x0 = 0; x0 < c.w; x0 += 3) {
        // The range holds at least one column and can start or end inside a span: in a field 19
        // wide, y = 1 and x0 = 3 give x1 = 3 + 1 + 10 = 14.
        const int x1 = std::min(c.w, x0 + 1 + (y * 7 + x0) % c.w);
        int next = x0;
        // next carries the end of the last span, so a gap, an overlap or a wrong order shows up as
        // a start that differs from it.
        field.forEachSpan(
            y, x0, x1,
            [&](int a, int b) {
              ASSERT_EQ(a, next);
              for (int x = a; x < b; ++x) ASSERT_FALSE(isHole(x, y));
              next = b;
            },
            [&](int a, int b, std::int32_t first) {
              ASSERT_EQ(a, next);
              for (int x = a; x < b; ++x) ASSERT_EQ(field.slotAt(x, y), first + (x - a));
              next = b;
            });
        ASSERT_EQ(next, x1);
      }
      for (int x = 0; x < c.w; ++x) {
        float colour[4];
        field.colour(x, y, colour);
        const std::int32_t s = field.slotAt(x, y);
        const std::size_t i = static_cast<std::size_t>(y) * c.w + x;
        // Only channel 0 is compared because the marker was written to that channel alone.
        EXPECT_EQ(colour[0], s >= 0 ? 1000.0f + s : static_cast<float>(known[i * 4]));
      }
    }
  }
}

}  // namespace
}  // namespace lumatel::SmartFill
