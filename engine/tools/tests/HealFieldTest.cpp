/*
 * Checks HealField against a plain model of the same relaxation. blobField builds roles and
 * starting differences, banded copies them into a HealField, and then both are relaxed and
 * compared bit for bit, together with the sweep at which they stopped. That copy has to be taken
 * before the model relaxes, because relaxing overwrites the model's values in place. The later
 * tests work on HealField alone: stopping early against running every sweep, cells that must keep
 * their values, a boundary whose fill is known exactly, and the sizes the constructor accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/SeededRandom.h"
#include "engine/tools/HealField.h"

namespace lumatel {
namespace {

// The relaxation written one cell after the other, as plainly as it reads.
struct PlainField {
  int width, height;
  // Both vectors are row by row, so at width 40 cell (3, 2) is entry 2 * 40 + 3 = 83.
  std::vector<HealCell> roles;
  std::vector<HealDifference> values;

  HealCell role(int i, int j) const { return roles[static_cast<std::size_t>(j) * width + i]; }
  HealDifference& at(int i, int j) { return values[static_cast<std::size_t>(j) * width + i]; }

  // Sweeps in place, so a cell reads left and upper neighbours already moved in this sweep and
  // right and lower ones from the sweep before. Returns the number of the first sweep whose
  // largest move is under the tolerance, or maxSweeps if there is none. With tolerance 0 no move
  // is small enough, so every sweep runs.
  int relax(int maxSweeps, float tolerance) {
    for (int sweep = 1; sweep <= maxSweeps; ++sweep) {
      float moved = 0;
      for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
          if (role(i, j) != HealCell::inside) continue;
          HealDifference sum{0, 0, 0};
          int count = 0;
          const auto take = [&](int x, int y) {
            // Free neighbours leave both the sum and the count, so they don't pull the mean
            // towards zero.
            if (role(x, y) == HealCell::free) return;
            for (int c = 0; c < 3; ++c) sum[c] += at(x, y)[c];
            ++count;
          };
          // Left, right, up, down: float addition depends on order, and the comparison is of exact
          // bits, so reordering these lines can change the expected result.
          if (i > 0) take(i - 1, j);
          if (i < width - 1) take(i + 1, j);
          if (j > 0) take(i, j - 1);
          if (j < height - 1) take(i, j + 1);
          // An inside cell with only free neighbours keeps its value, which also avoids dividing
          // by zero.
          if (count == 0) continue;
          for (int c = 0; c < 3; ++c) {
            const float a = sum[c] / static_cast<float>(count);
            // Steps 1.85 times the way to the mean, overshooting to settle in fewer sweeps: a cell
            // at 0 whose neighbours average 10 goes to 18.5.
            const float next = at(i, j)[c] + (a - at(i, j)[c]) * 1.85f;
            moved = std::max(moved, std::fabs(next - at(i, j)[c]));
            at(i, j)[c] = next;
          }
        }
      }
      if (moved < tolerance) return sweep;
    }
    return maxSweeps;
  }
};

// A blob of inside cells (possibly touching the rectangle's edges), its ring of known cells
// with differences from the seed, free cells elsewhere, and the mean start inside.
PlainField blobField(int width, int height, std::uint64_t seed, double cx, double cy, double r) {
  PlainField f{width, height, std::vector<HealCell>(static_cast<std::size_t>(width) * height),
               std::vector<HealDifference>(static_cast<std::size_t>(width) * height)};
  SeededRandom random(seed);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // Drawn for every cell, inside or not, and adds 0 to 0.99 to the radius, which makes the
      // outline ragged. The factor 1.7 flattens the blob: a radius of 17 reaches about 17 cells
      // sideways but 10 up or down.
      const double wobble = static_cast<double>(random.next() % 100) / 100.0;
      if (std::hypot(i - cx, (j - cy) * 1.7) < r + wobble) {
        f.roles[static_cast<std::size_t>(j) * width + i] = HealCell::inside;
      }
    }
  }
  const auto insideAt = [&](int x, int y) {
    // The bounds come first, since role does no checking of its own.
    return x >= 0 && y >= 0 && x < width && y < height && f.role(x, y) == HealCell::inside;
  };
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      if (f.role(i, j) == HealCell::inside) continue;
      // Only side neighbours count, matching the four cells the relaxation reads; a cell touching
      // the blob at a corner stays free. Marking cells known during the pass is harmless because
      // insideAt looks for inside cells alone.
      if (insideAt(i - 1, j) || insideAt(i + 1, j) || insideAt(i, j - 1) || insideAt(i, j + 1)) {
        f.roles[static_cast<std::size_t>(j) * width + i] = HealCell::known;
        for (int c = 0; c < 3; ++c) {
          // Whole numbers from -60 to 60. The remainder becomes an int before the subtraction,
          // which would wrap round in unsigned arithmetic.
          f.at(i, j)[c] = static_cast<float>(static_cast<int>(random.next() % 121) - 60);
        }
      }
    }
  }
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      if (f.role(i, j) == HealCell::inside) f.at(i, j) = {7.25f, -3.5f, 12.0f};
    }
  }
  return f;
}

HealField banded(const PlainField& plain) {
  HealField field(plain.width, plain.height, plain.roles);
  for (int j = 0; j < plain.height; ++j) {
    for (int i = 0; i < plain.width; ++i) {
      if (plain.role(i, j) != HealCell::free) {
        field.set(i, j, plain.values[static_cast<std::size_t>(j) * plain.width + i]);
      }
    }
  }
  return field;
}

// Comparing bytes is stricter than comparing floats: 0 and -0 would differ here. A failed ASSERT
// leaves this function only, so the calling test goes on to its next case.
void expectSameBits(const HealField& field, PlainField& plain, const char* what) {
  for (int j = 0; j < plain.height; ++j) {
    for (int i = 0; i < plain.width; ++i) {
      const HealDifference got = field.get(i, j);
      ASSERT_EQ(std::memcmp(got.data(), plain.at(i, j).data(), sizeof got), 0)
          << what << ": cell " << i << "," << j << " holds " << got[0] << " for "
          << plain.at(i, j)[0];
    }
  }
}

// Bands of 16 rows, cells near every edge of the rectangle, a band holding a single row,
// a single column, and a field wider than high.
TEST(HealFieldTest, BandsGiveTheBitsOfOneCellAfterTheOther) {
  struct Case {
    int width, height;
    double cx, cy, r;
    int sweeps;
    float tolerance;
  };
  // Where every cell is inside, all start equal and each mean is exact (4 * 7.25 / 4 = 7.25), so
  // nothing moves and the model stops at sweep 1.
  const Case cases[] = {
      {40, 37, 19, 18, 14, 60, 0},      {40, 37, 19, 18, 14, 2500, 1e-4f},
      {33, 50, 0, 49, 30, 25, 0},       {1, 40, 0, 20, 12, 30, 0},
      {90, 17, 45, 8, 40, 40, 0},       {70, 64, 35, 32, 22, 2500, 1e-4f},
      {25, 33, 12, 16, 100, 20, 1e-4f},  // the whole rectangle inside: no known cell
      {60, 250, 30, 125, 200, 80, 0},    // fifteen bands
  };
  std::uint64_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.sweeps
                                    << " sweeps, tolerance " << c.tolerance);
    PlainField plain = blobField(c.width, c.height, seed++, c.cx, c.cy, c.r);
    HealField field = banded(plain);
    const int plainSweeps = plain.relax(c.sweeps, c.tolerance);
    EXPECT_EQ(field.relax(c.sweeps, c.tolerance), plainSweeps);
    expectSameBits(field, plain, "after relaxing");
    // Makes sure these cases really end by the tolerance; otherwise equal sweep counts would only
    // show that both reached the limit.
    if (c.tolerance > 0 && c.sweeps == 2500) {
      EXPECT_LT(plainSweeps, 2500);
    }
  }
}

// The heal stops sweeping once no difference moves by 1e-4 of a byte; what it writes is the
// source shifted by the difference, rounded to bytes. Against the full count of sweeps the
// field is off by far less than a thousandth, so only a value that lands within that of a
// rounding edge can come out one byte apart.
TEST(HealFieldTest, StoppingWhenSettledWritesTheBytesOfTheFullSweeps) {
  struct Case {
    int width, height;
    double cx, cy, r;
  };
  std::uint64_t seed = 40;
  for (const Case c :
       {Case{60, 50, 30, 25, 20}, Case{120, 40, 60, 20, 30}, Case{45, 45, 0, 0, 30}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    PlainField plain = blobField(c.width, c.height, seed++, c.cx, c.cy, c.r);
    HealField settled = banded(plain), full = banded(plain);
    // Grows with the longer side: 60 x 50 gets 3 * 60 + 60 = 240 sweeps, 120 x 40 gets 420.
    const int sweeps = std::min(3 * std::max(c.width, c.height) + 60, 2500);
    EXPECT_LT(settled.relax(sweeps, 1e-4f), sweeps);
    full.relax(sweeps, 0);
    int values = 0, apart = 0;
    float drift = 0;
    for (int j = 0; j < c.height; ++j) {
      for (int i = 0; i < c.width; ++i) {
        if (plain.role(i, j) != HealCell::inside) continue;
        for (int ch = 0; ch < 3; ++ch) {
          const float source = static_cast<float>((i * 37 + j * 11 + ch * 5) % 256);
          const auto byte = [&](const HealField& f) {
            // Clamping first keeps the sum from going negative, so adding 0.5 and truncating
            // rounds to nearest. Source 250 with difference 12 is held at 255, and 255.5 truncates
            // to 255.
            return static_cast<int>(std::clamp(source + f.get(i, j)[ch], 0.0f, 255.0f) + 0.5f);
          };
          ++values;
          apart += byte(settled) != byte(full);
          EXPECT_LE(std::abs(byte(settled) - byte(full)), 1);
          drift = std::max(drift, std::fabs(settled.get(i, j)[ch] - full.get(i, j)[ch]));
        }
      }
    }
    EXPECT_LT(drift, 1e-3f);
    // At most one value in a thousand may differ, and fewer than a thousand values allow none.
    EXPECT_LE(apart * 1000, values) << apart << " of " << values << " bytes apart";
  }
}

TEST(HealFieldTest, KnownAndFreeCellsNeverChange) {
  PlainField plain = blobField(48, 40, 9, 24, 20, 15);
  const PlainField before = plain;
  HealField field = banded(plain);
  field.relax(200, 0);
  for (int j = 0; j < plain.height; ++j) {
    for (int i = 0; i < plain.width; ++i) {
      if (plain.role(i, j) == HealCell::inside) continue;
      const HealDifference got = field.get(i, j);
      // Free cells were never set by banded, so for them this expects HealField to read back the
      // model's initial zeros.
      EXPECT_EQ(got, before.values[static_cast<std::size_t>(j) * plain.width + i]);
    }
  }
}

TEST(HealFieldTest, ASmoothBoundarySettlesToItsHarmonicFill) {
  // A boundary difference that grows linearly across the rectangle is its own harmonic fill.
  const int w = 30, h = 20;
  std::vector<HealCell> roles(static_cast<std::size_t>(w) * h, HealCell::inside);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (i == 0 || j == 0 || i == w - 1 || j == h - 1) roles[j * w + i] = HealCell::known;
    }
  }
  HealField field(w, h, roles);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const bool edge = roles[j * w + i] == HealCell::known;
      // Each inner cell of a linear ramp is the mean of its neighbours: at i = 5 the first channel
      // has (8 + 12 + 10 + 10) / 4 = 10. The third channel is constant, and the inside starts at 0
      // so that the relaxation has to find all three.
      field.set(i, j, edge ? HealDifference{2.0f * i, -1.0f * j, 40} : HealDifference{0, 0, 0});
    }
  }
  EXPECT_LT(field.relax(2500, 1e-4f), 2500);
  for (int j = 1; j < h - 1; ++j) {
    for (int i = 1; i < w - 1; ++i) {
      const HealDifference d = field.get(i, j);
      // Looser than the stopping tolerance, because a small last move doesn't mean the remaining
      // error is equally small.
      EXPECT_NEAR(d[0], 2.0f * i, 1e-2) << i << "," << j;
      EXPECT_NEAR(d[1], -1.0f * j, 1e-2) << i << "," << j;
      EXPECT_NEAR(d[2], 40, 1e-2) << i << "," << j;
    }
  }
}

TEST(HealFieldTest, RolesMustCoverTheRectangle) {
  // Fifteen roles for sixteen cells.
  EXPECT_THROW(HealField(4, 4, std::vector<HealCell>(15)), std::invalid_argument);
  HealField empty(0, 0, {});
  // With no cells nothing moves, so the first sweep already counts as settled.
  EXPECT_EQ(empty.relax(10, 1e-4f), 1);
}

}  // namespace
}  // namespace lumatel
