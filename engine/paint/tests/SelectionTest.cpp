/*
 * Checks the coverage mask behind a selection and the outline derived from it. Paths are
 * rasterised to one byte per pixel, combined with an existing mask by one of four operations, and
 * the results are compared byte by byte with formulas, with a reference rasteriser or with known
 * masks. Outlines are verified the other way round, by filling them without antialiasing and
 * comparing the result with the thresholded mask. Where nothing remains selected, making,
 * inverting, moving and importing a mask give a null pointer, so most tests assert a non-null
 * result before reading it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/PixelLimits.h"
#include "engine/core/SeededRandom.h"
#include "engine/paint/Selection.h"
#include "engine/paint/tests/DrawnCoverage.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const CoverageMask& mask) { return Bytes(mask.data(), mask.data() + mask.size()); }
// Dereferences the pointer, so the selection must not be null. The size is not part of the result:
// masks of different shape but equal bytes would compare equal.
Bytes bytesOf(const SelectionPtr& selection) { return bytesOf(selection->mask()); }

// An existing selection whose bytes run through every value, so each one meets many others.
SelectionPtr everyValue(int width, int height) {
  Bytes bytes(static_cast<std::size_t>(width) * height);
  // 37 shares no factor with 256, so 256 consecutive indices produce each byte value once. The
  // sequence starts 0, 37, 74, and index 7 wraps from 259 to 3.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 % 256);
  return Selection::fromMask(bytes, width, height);
}

// The pixels the outline holds, filled without antialiasing.
Bytes filledOutline(const Selection& selection) {
  return bytesOf(
      Selection::rasterize(selection.outline(), selection.width(), selection.height(), false));
}

Bytes thresholded(const Bytes& bytes, std::uint8_t threshold) {
  Bytes out(bytes.size());
  // The threshold itself counts as inside: with 128, a byte of 128 becomes 255 and 127 becomes 0.
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i] >= threshold ? 255 : 0;
  return out;
}

TEST(SelectionTest, CombinesByteByByte) {
  struct Case {
    SelectionOp op;
    int (*expected)(int o, int n);
  };
  // Adding 127 before dividing by 255 rounds to the nearest value. For 200 minus 77 this is (200 *
  // 178 + 127) / 255 = 140, where plain division would give 139.
  const Case cases[] = {
      {SelectionOp::replace, [](int, int n) { return n; }},
      {SelectionOp::add, [](int o, int n) { return std::max(o, n); }},
      {SelectionOp::subtract, [](int o, int n) { return (o * (255 - n) + 127) / 255; }},
      {SelectionOp::intersect, [](int o, int n) { return (o * n + 127) / 255; }},
  };
  const int width = 61, height = 47;
  const SelectionPtr existing = everyValue(width, height);
  // An antialiased ellipse gives the new coverage N a spread of partial values.
  const Path shape = Path::ellipse(RectF(3.3, 2.7, 50.2, 40.9));
  const Bytes fresh = bytesOf(Selection::rasterize(shape, width, height, true));
  // Guards the test data: with few partial values the formulas would mostly meet 0 and 255, where
  // rounding errors do not show.
  ASSERT_GT(std::set<std::uint8_t>(fresh.begin(), fresh.end()).size(), 60u);
  for (const Case& c : cases) {
    const SelectionPtr made = Selection::make(shape, c.op, existing, width, height, true);
    ASSERT_NE(made, nullptr) << rawValue(c.op);
    const Bytes got = bytesOf(made);
    // The new coverage was rasterised separately from the same path, so make must use the same
    // coverage as rasterize for the bytes to agree.
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], c.expected(existing->data()[i], fresh[i]))
          << rawValue(c.op) << " at " << i << ": O " << int(existing->data()[i]) << ", N "
          << int(fresh[i]);
    }
  }
  // The worked values: 128 with 128 intersect to 64, 200 and 77 add to 200.
  EXPECT_EQ(cases[3].expected(128, 128), 64);
  EXPECT_EQ(cases[1].expected(200, 77), 200);
}

// A missing selection acts as zero coverage. Adding to it therefore equals replacing, while
// subtracting from it or intersecting with it leaves nothing and gives null.
TEST(SelectionTest, WithoutAnExistingSelection) {
  const Path shape = Path::rect(RectF(2, 2, 5, 4));
  const SelectionPtr replaced = Selection::make(shape, SelectionOp::replace, nullptr, 10, 10, true);
  const SelectionPtr added = Selection::make(shape, SelectionOp::add, nullptr, 10, 10, true);
  ASSERT_NE(replaced, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(bytesOf(added), bytesOf(replaced));
  EXPECT_EQ(replaced->bounds(), (IRect{2, 2, 5, 4}));
  EXPECT_EQ(Selection::make(shape, SelectionOp::subtract, nullptr, 10, 10, true), nullptr);
  EXPECT_EQ(Selection::make(shape, SelectionOp::intersect, nullptr, 10, 10, true), nullptr);
  // Nothing on the canvas, and everything cut away, leave no selection.
  EXPECT_EQ(
      Selection::make(Path::rect(RectF(20, 0, 5, 5)), SelectionOp::replace, nullptr, 10, 10, true),
      nullptr);
  // The shape covers the whole canvas at full strength, so each byte of the existing selection
  // drops to 0.
  EXPECT_EQ(Selection::make(Path::rect(RectF(0, 0, 10, 10)), SelectionOp::subtract, replaced, 10,
                            10, true),
            nullptr);
}

TEST(SelectionTest, RasterisesWithAndWithoutAntialiasing) {
  Path star;
  // Successive points skip a corner of the star, so its edges cross and enclose a pentagon around
  // the centre.
  const std::array<PointF, 5> points{PointF{20, 1}, PointF{32, 38}, PointF{1, 14}, PointF{39, 14},
                                     PointF{8, 38}};
  star.addLines(points);
  const Bytes aliased = bytesOf(Selection::rasterize(star, 40, 40, false));
  const Bytes smooth = bytesOf(Selection::rasterize(star, 40, 40, true));
  EXPECT_TRUE(
      std::all_of(aliased.begin(), aliased.end(), [](auto v) { return v == 0 || v == 255; }));
  EXPECT_TRUE(std::any_of(smooth.begin(), smooth.end(), [](auto v) { return v > 0 && v < 255; }));
  // Non-zero winding: the pentagon where the star's points cross is covered twice and filled.
  EXPECT_EQ(aliased[20 * 40 + 20], 255);
  EXPECT_EQ(smooth[20 * 40 + 20], 255);
  EXPECT_EQ(aliased[0], 0);
}

// Without antialiasing the drawing layer's fill decides; with it, the area coverage lies within
// two levels of the drawing layer's antialiased fill. Either way the bands of rows meet without
// a seam: one thread gives the same bytes as all.
TEST(SelectionTest, RasterisedBandsMeetWithoutASeam) {
  // Taller than one band of rows, with edges crossing every band boundary at odd angles.
  const int width = 150, height = 301;
  Path path;
  SeededRandom random(7);
  std::vector<PointF> points;
  for (int i = 0; i < 40; ++i) {
    // Keeps the points within 1 to 149 across and 0 to 300 down, on the canvas. The fixed seed
    // makes the same tangle of edges on each run.
    points.push_back({75 + 74 * random.signedUnit(), 150 + 150 * random.signedUnit()});
  }
  path.addLines(points);
  path.addEllipse(RectF(10.5, 60.25, 120, 130));
  for (bool antialias : {false, true}) {
    const Bytes direct = drawnCoverage(path, width, height, antialias);
    const Bytes all = bytesOf(Selection::rasterize(path, width, height, antialias));
    // The two modes need different checks: antialiased coverage comes from another computation
    // than the reference and may differ by 2 levels, while the aliased fill must match it byte for
    // byte.
    if (antialias) {
      for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_LE(std::abs(int{all[i]} - int{direct[i]}), 2) << "pixel " << i;
      }
    } else {
      EXPECT_EQ(all, direct);
    }
    // Declared after the first rasterisation, which therefore ran under the usual limit. It ends
    // with the loop body, so the next mode starts unrestricted again.
    ConcurrencyLimit oneThread(1);
    EXPECT_EQ(bytesOf(Selection::rasterize(path, width, height, antialias)), all)
        << "one thread, antialias " << antialias;
  }
}

TEST(SelectionTest, OutlinesOfCombinedSelectionsBoundTheResult) {
  struct Case {
    const char* name;
    SelectionOp op;
    Path shape;
  };
  const SelectionPtr frame =
      Selection::make(Path::rect(RectF(4, 4, 40, 30)), SelectionOp::replace, nullptr, 50, 40, true);
  // The frame covers columns 4 to 43 and rows 4 to 33. The island starts at column 45 and row 35,
  // so a gap separates them and the outline needs two polygons. The bite and the last ellipse
  // reach past the canvas, which tests clipping as well.
  const Case cases[] = {
      // A hole: the edge has an inner polygon wound the other way.
      {"subtract a hole", SelectionOp::subtract, Path::ellipse(RectF(14.5, 10.5, 15, 12))},
      {"subtract a bite", SelectionOp::subtract, Path::rect(RectF(30, 0, 30, 15))},
      {"add a separate island", SelectionOp::add, Path::ellipse(RectF(45, 35, 4, 4))},
      {"add an overlap", SelectionOp::add, Path::ellipse(RectF(30, 20, 19, 19))},
      {"intersect", SelectionOp::intersect, Path::ellipse(RectF(-10, -10, 40, 40))},
  };
  for (const Case& c : cases) {
    const SelectionPtr made = Selection::make(c.shape, c.op, frame, 50, 40, true);
    ASSERT_NE(made, nullptr) << c.name;
    // The outline follows the pixels that are at least half covered, so filling it must give the
    // mask cut at 128.
    EXPECT_EQ(filledOutline(*made), thresholded(bytesOf(made), 128)) << c.name;
  }
  // A replaced selection keeps the path that made it.
  const Path circle = Path::ellipse(RectF(5, 5, 10, 10));
  const SelectionPtr replaced = Selection::make(circle, SelectionOp::replace, frame, 50, 40, true);
  EXPECT_EQ(replaced->outline().boundingBox(), circle.boundingBox());
}

TEST(SelectionTest, OutlinesTracedFromMasks) {
  // The threshold is the coverage from which a pixel counts as inside the outline: 128 normally,
  // or 1 when no pixel of the mask reaches 128.
  struct Case {
    const char* name;
    int width, height;
    Bytes mask;
    std::uint8_t threshold;
  };
  // Pixels touching only at corners, a one-pixel canvas, and a random mask with holes and
  // islands; a mask nowhere half covered is outlined around everything it covers.
  const Bytes diagonal{255, 0, 0, 0, 255, 0, 0, 200, 255};
  Bytes noisy(37 * 23);
  SeededRandom random(3);
  // Pixels that are not full get a value from 0 to 240, on both sides of 128, so the outline has
  // to choose between partial pixels too.
  for (auto& v : noisy)
    v = random.signedUnit() > 0.1 ? 255
                                  : static_cast<std::uint8_t>(random.signedUnit() * 120 + 120);
  Bytes faint(8 * 8, 0);
  // In a row of 8 these are the pixels (1, 1), (2, 1) and (6, 3). At 60 they all stay below half
  // coverage.
  faint[9] = faint[10] = faint[30] = 60;
  const Case cases[] = {
      {"diagonal touches", 3, 3, diagonal, 128},
      {"single pixel", 1, 1, Bytes{255}, 128},
      {"noise", 37, 23, noisy, 128},
      {"faint", 8, 8, faint, 1},
  };
  for (const Case& c : cases) {
    const SelectionPtr selection = Selection::fromMask(c.mask, c.width, c.height);
    ASSERT_NE(selection, nullptr) << c.name;
    // The mask is kept byte for byte. The threshold shapes the outline alone and must not harden
    // partial coverage.
    EXPECT_EQ(bytesOf(selection), c.mask) << c.name;
    EXPECT_EQ(filledOutline(*selection), thresholded(c.mask, c.threshold)) << c.name;
  }
}

TEST(SelectionTest, AMaskTooRaggedToTraceIsOutlinedByItsBounds) {
  // A checkerboard of isolated pixels has four corners per pixel: beyond the corner budget.
  const int side = 1100;
  Bytes board(static_cast<std::size_t>(side) * side, 0);
  for (int y = 0; y < side; ++y) {
    // Starting at y & 1 shifts odd rows by one pixel, so the set pixels touch only at corners.
    // That makes 605,000 of them with 2,420,000 corners, while rows and columns on all four sides
    // stay occupied and the bounds span the full board.
    for (int x = (y & 1); x < side; x += 2) board[static_cast<std::size_t>(y) * side + x] = 255;
  }
  const SelectionPtr selection = Selection::fromMask(board, side, side);
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->outline().boundingBox(), RectF(0, 0, side, side));
}

TEST(SelectionTest, BoundsHoldEveryNonZeroByte) {
  SeededRandom random(11);
  for (int round = 0; round < 20; ++round) {
    const int width = 1 + static_cast<int>((random.signedUnit() + 1) * 40);
    const int height = 1 + static_cast<int>((random.signedUnit() + 1) * 90);
    Bytes mask(static_cast<std::size_t>(width) * height, 0);
    // The union has to ignore an empty operand. If the zero rectangle counted as a point at the
    // origin, the expected bounds would stretch to (0, 0) in each round.
    IRect expected = IRect::zero;
    for (int k = 0; k < round; ++k) {
      const int x = static_cast<int>((random.signedUnit() + 1) / 2 * (width - 1));
      const int y = static_cast<int>((random.signedUnit() + 1) / 2 * (height - 1));
      // The smallest non-zero value is enough to extend the bounds; half coverage matters for
      // outlines, not here. A pixel hit twice changes nothing.
      mask[static_cast<std::size_t>(y) * width + x] = 1;
      expected = expected.unionWith(IRect{x, y, 1, 1});
    }
    const SelectionPtr selection = Selection::fromMask(mask, width, height);
    // Round 0 sets no pixel, and an empty mask gives no selection.
    if (round == 0) {
      EXPECT_EQ(selection, nullptr);
      continue;
    }
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->bounds(), expected) << "round " << round;
  }
}

TEST(SelectionTest, AllInvertOffsetAndValue) {
  const SelectionPtr all = Selection::all(6, 4);
  EXPECT_EQ(all->bounds(), (IRect{0, 0, 6, 4}));
  EXPECT_EQ(all->outline().boundingBox(), RectF(0, 0, 6, 4));
  EXPECT_EQ(all->inverted(), nullptr);
  // Unlike the operations that give null for nothing, a canvas without area yields a real but
  // empty selection. A negative side throws instead.
  const SelectionPtr none = Selection::all(0, 5);
  EXPECT_TRUE(none->isEmpty());
  EXPECT_EQ(none->bounds(), IRect::zero);
  EXPECT_THROW(Selection::all(-1, 5), PixelSizeError);

  const SelectionPtr some = everyValue(7, 5);
  const SelectionPtr twice = some->inverted()->inverted();
  EXPECT_EQ(bytesOf(twice), bytesOf(some));
  // Index 1 of the pattern holds 37, so its inverse is 218.
  EXPECT_EQ(some->inverted()->value(1, 0), 255 - 37);

  struct Case {
    std::int64_t x, y;
  };
  // One position just past each of the four edges: reading outside the canvas gives 0 and is not
  // an error.
  for (const Case c : {Case{-1, 0}, Case{7, 0}, Case{0, 5}, Case{0, -1}}) {
    EXPECT_EQ(some->value(c.x, c.y), 0) << c.x << "," << c.y;
  }

  const SelectionPtr moved = all->offsetBy(1, 0);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(moved->value(0, y), 0);
    EXPECT_EQ(moved->value(5, y), 255);
  }
  // The mask loses the column pushed past the right edge, so the bounds shrink to 5. The outline
  // is moved without being cut and keeps its width of 6.
  EXPECT_EQ(moved->bounds(), (IRect{1, 0, 5, 4}));
  EXPECT_EQ(moved->outline().boundingBox(), RectF(1, 0, 6, 4));
  const SelectionPtr up = some->offsetBy(-2, -1);
  // After a move by (-2, -1) the new (0, 0) reads the old (2, 1). The new (5, 0) would read column
  // 7, outside the 7 columns, and becomes 0.
  EXPECT_EQ(up->value(0, 0), some->value(2, 1));
  EXPECT_EQ(up->value(5, 0), 0);
  EXPECT_EQ(all->offsetBy(6, 0), nullptr);
  EXPECT_EQ(all->offsetBy(0, -4), nullptr);
  // This offset has no positive counterpart in 64 bits, so negating it would overflow. The range
  // must be checked without doing so.
  EXPECT_EQ(all->offsetBy(INT64_MIN, 0), nullptr);
}

TEST(SelectionTest, FromMaskRefusesAWrongLength) {
  EXPECT_EQ(Selection::fromMask(Bytes(11, 255), 3, 4), nullptr);
  EXPECT_EQ(Selection::fromMask(Bytes(12, 0), 3, 4), nullptr);
  // The product of -3 and -4 is 12 and matches the length, so the signs must be checked on their
  // own. In the next call the product would overflow 64 bits.
  EXPECT_EQ(Selection::fromMask(Bytes(12, 255), -3, -4), nullptr);
  EXPECT_EQ(Selection::fromMask(Bytes(12, 255), INT64_MAX, 2), nullptr);
  // With an even 9 everywhere, no pixel reaches half coverage, so the outline encloses all covered
  // pixels: the whole canvas.
  const SelectionPtr rect = Selection::fromMask(Bytes(12, 9), 3, 4);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->outline().boundingBox(), RectF(0, 0, 3, 4));
}

TEST(SelectionTest, AnExistingSelectionOfAnotherSizeIsReadFromItsTopLeft) {
  const SelectionPtr small = Selection::all(4, 3);
  const SelectionPtr made =
      Selection::make(Path::rect(RectF(2, 0, 6, 6)), SelectionOp::intersect, small, 8, 6, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->width(), 8);
  // The small mask covers columns 0 to 3 and rows 0 to 2, and counts as 0 beyond them. Intersected
  // with a shape starting at column 2, it leaves 2 by 3 pixels. Reading it with the new row length
  // of 8 instead of 4 would misplace its rows.
  EXPECT_EQ(made->bounds(), (IRect{2, 0, 2, 3}));
}

// These strings are the JSON form of the operations, so renaming one would make data written
// earlier unreadable. The order of the list must match that of allCases, and an unknown name
// throws instead of falling back to a default.
TEST(SelectionTest, OperationsHaveStableIdentifiers) {
  const std::array<std::string_view, 4> ids{"replace", "add", "subtract", "intersect"};
  const auto cases = allCases<SelectionOp>();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), ids[i]);
    EXPECT_EQ(decodeJson<SelectionOp>(encodeJson(cases[i])), cases[i]);
  }
  EXPECT_THROW(decodeJson<SelectionOp>(Json("union")), JsonDecodeError);
}

}  // namespace
}  // namespace lumatel
