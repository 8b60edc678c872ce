/*
 * Checks how selection masks are combined, refined and outlined, mostly against slow per-pixel
 * references or results written out by hand. A mask is a row-major array with one byte per pixel,
 * from 0 for unselected to 255 for fully selected. Two thresholds matter: a non-zero byte counts
 * for a selection's bounds, but a pixel is inside the outline only from 128 on. Combining masks
 * produces an immutable-looking result apart from its inputs, with null standing for no selection,
 * while the refinements take and return plain masks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/tools/MaskPass.h"
#include "engine/tools/SelectionOutline.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/tests/ToolPictures.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {
namespace {

using Mask = SelectionMask;
using Runs = std::vector<OutlineRun>;
using testing::rectangleMask;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Mask bytesOf(const Selection& selection) { return SelectionTools::maskArray(selection); }

// The row offset is computed in size_t so that a large mask cannot overflow int. The caller keeps
// x and y in range.
std::uint8_t at(const Mask& mask, int width, int x, int y) {
  return mask[static_cast<std::size_t>(y) * width + x];
}

// The outline exactly as described: the horizontal runs of each grid line from the top, then the
// vertical runs of each grid line from the left, one pixel at a time.
Runs referenceRuns(const Mask& mask, int width, int height) {
  // Positions outside the canvas count as unselected, so a selection touching the canvas edge gets
  // a border there as well.
  const auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height && at(mask, width, x, y) >= 128;
  };
  Runs runs;
  for (int y = 0; y <= height; ++y) {
    int start = -1;
    // The loop goes one step past the last pixel, where no edge can be found, so a run that
    // reaches the right side is still closed. For the bytes {127, 128, 255} a run opens at x = 1
    // and closes at x = 3.
    for (int x = 0; x <= width; ++x) {
      const bool edge = x < width && inside(x, y - 1) != inside(x, y);
      if (edge && start < 0) start = x;
      if (!edge && start >= 0) runs.push_back({start, y, x, y}), start = -1;
    }
  }
  // The same trace with the axes swapped. Horizontal runs must all come before vertical ones,
  // because the tests compare the lists in order.
  for (int x = 0; x <= width; ++x) {
    int start = -1;
    for (int y = 0; y <= height; ++y) {
      const bool edge = y < height && inside(x - 1, y) != inside(x, y);
      if (edge && start < 0) start = y;
      if (!edge && start >= 0) runs.push_back({x, start, x, y}), start = -1;
    }
  }
  return runs;
}

Runs runsOf(const Mask& mask, int width, int height) {
  // Searches the whole canvas with a limit far above what these small masks can produce, so
  // value() has a result to return.
  return outlineRuns(mask.data(), width, height, {0, 0, width, height}, 1u << 30).value();
}

std::string describe(const Runs& runs) {
  std::string text;
  for (const OutlineRun& r : runs) {
    text += "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) +
            "," + std::to_string(r.y1) + ") ";
  }
  return text;
}

TEST(SelectionToolsTest, CombinesNewMasksWithTheSelection) {
  struct Case {
    const char* name;
    SelectionOp op;
    std::optional<Mask> existing;  // 4 x 1, or no selection
    Mask mask;
    std::optional<Mask> expected;  // nothing: no selection
    IRect bounds;
  };
  // Subtracting keeps old * (255 - new) / 255 and intersecting old * new / 255, both rounded: 200
  // less 100 gives 121.57, so 122, and 128 with 128 gives 64.25, so 64. In that intersect case 1
  // with 1 rounds to 0, which is why the bounds are only 3 wide.
  const Case cases[] = {
      {"replace without a selection",
       SelectionOp::replace,
       {},
       {0, 128, 255, 7},
       Mask{0, 128, 255, 7},
       {1, 0, 3, 1}},
      {"replace ignores the selection",
       SelectionOp::replace,
       Mask{255, 255, 255, 255},
       {0, 0, 9, 0},
       Mask{0, 0, 9, 0},
       {2, 0, 1, 1}},
      {"add without a selection",
       SelectionOp::add,
       {},
       {40, 0, 0, 0},
       Mask{40, 0, 0, 0},
       {0, 0, 1, 1}},
      {"add takes the larger",
       SelectionOp::add,
       Mask{30, 200, 0, 0},
       {200, 30, 0, 0},
       Mask{200, 200, 0, 0},
       {0, 0, 2, 1}},
      {"subtract without a selection", SelectionOp::subtract, {}, {0, 0, 0, 0}, {}, {}},
      {"subtract rounds to nearest",
       SelectionOp::subtract,
       Mask{200, 255, 128, 255},
       {100, 128, 255, 0},
       Mask{122, 127, 0, 255},
       {0, 0, 4, 1}},
      {"subtracting everything",
       SelectionOp::subtract,
       Mask{200, 1, 255, 0},
       {255, 255, 255, 255},
       {},
       {}},
      {"intersect without a selection", SelectionOp::intersect, {}, {255, 255, 255, 255}, {}, {}},
      {"intersect rounds to nearest",
       SelectionOp::intersect,
       Mask{128, 255, 255, 1},
       {128, 128, 255, 1},
       Mask{64, 128, 255, 0},
       {0, 0, 3, 1}},
      {"intersect of disjoint masks",
       SelectionOp::intersect,
       Mask{255, 255, 0, 0},
       {0, 0, 255, 255},
       {},
       {}},
      {"an empty new mask", SelectionOp::replace, Mask{255, 255, 255, 255}, {0, 0, 0, 0}, {}, {}},
      {"a mask of the wrong length", SelectionOp::add, {}, {255, 255, 255}, {}, {}},
  };
  for (const Case& c : cases) {
    SelectionPtr existing;
    if (c.existing) existing = Selection::fromMask(*c.existing, 4, 1);
    // Kept to show that combining leaves the old selection's bytes alone, since other holders may
    // still share it.
    const Mask before = existing ? bytesOf(*existing) : Mask{};
    const SelectionPtr made = SelectionTools::selection(c.mask, 4, 1, c.op, existing);
    // An empty outcome is a null pointer and not a selection of zeros; a mask of the wrong length
    // gives null as well.
    if (!c.expected) {
      EXPECT_EQ(made, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_EQ(bytesOf(*made), *c.expected) << c.name;
    EXPECT_EQ(made->bounds(), c.bounds) << c.name;
    EXPECT_NE(made->data(), c.mask.data()) << c.name << ": the caller's bytes are not kept";
    if (existing) {
      EXPECT_EQ(bytesOf(*existing), before) << c.name << ": the old one changed";
    }
  }
}

TEST(SelectionToolsTest, AnExistingSelectionOfAnotherSizeIsCutOrPadded) {
  // Old bytes run through every value; old pixels beyond the old canvas count as 0.
  const auto everyValue = [](int width, int height) {
    Mask bytes(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    return Selection::fromMask(bytes, width, height);
  };
  const int width = 70, height = 9;
  Mask fresh(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<std::uint8_t>(i * 11 + 3);
  struct Size {
    int width, height;
  };
  // Against the 70 x 9 canvas these are smaller both ways, larger both ways, wider but shorter,
  // and narrower but taller, so cutting and padding are tested on each axis separately.
  for (const Size size : {Size{3, 2}, Size{90, 14}, Size{100, 4}, Size{5, 30}}) {
    const SelectionPtr old = everyValue(size.width, size.height);
    for (const SelectionOp op : {SelectionOp::add, SelectionOp::subtract, SelectionOp::intersect}) {
      const SelectionPtr made = SelectionTools::selection(fresh, width, height, op, old);
      ASSERT_NE(made, nullptr);
      ASSERT_EQ(made->width(), width);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int o = old->value(x, y), n = at(fresh, width, x, y);
          // Adding 127 before dividing by 255 rounds to the nearest integer without floats; 255 is
          // odd, so there are no ties. For o = 200 and n = 100 it gives 31127 / 255 = 122.
          const int expected = op == SelectionOp::add        ? std::max(o, n)
                               : op == SelectionOp::subtract ? (o * (255 - n) + 127) / 255
                                                             : (o * n + 127) / 255;
          ASSERT_EQ(made->value(x, y), expected) << rawValue(op) << " over " << size.width << " x "
                                                 << size.height << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(SelectionToolsTest, OutlinesOfSmallMasks) {
  struct Case {
    const char* name;
    int width, height;
    Mask mask;
    Runs expected;
  };
  // Runs are given in grid corners, not pixels: the pixel at (2, 1) spans x from 2 to 3 and y from
  // 1 to 2. Horizontal runs come first, by line from the top, then vertical ones from the left.
  const Case cases[] = {
      {"one pixel",
       4,
       3,
       rectangleMask(4, 3, 2, 1, 1, 1),
       {{2, 1, 3, 1}, {2, 2, 3, 2}, {2, 1, 2, 2}, {3, 1, 3, 2}}},
      // Runs go on where inside and outside swap sides: one run each through the middle.
      {"a diagonal pair",
       2,
       2,
       {255, 0, 0, 255},
       {{0, 0, 1, 0}, {0, 1, 2, 1}, {1, 2, 2, 2}, {0, 0, 0, 1}, {1, 0, 1, 2}, {2, 1, 2, 2}}},
      {"the inside starts at 128",
       3,
       1,
       {127, 128, 255},
       {{1, 0, 3, 0}, {1, 1, 3, 1}, {1, 0, 1, 1}, {3, 0, 3, 1}}},
      {"nothing at 128 or more", 3, 2, {0, 127, 0, 1, 0, 0}, {}},
      {"no pixels", 0, 0, {}, {}},
      // A ring: the hole's border follows the outer one on each line.
      {"a ring",
       3,
       3,
       {255, 255, 255, 255, 0, 255, 255, 255, 255},
       {{0, 0, 3, 0},
        {1, 1, 2, 1},
        {1, 2, 2, 2},
        {0, 3, 3, 3},
        {0, 0, 0, 3},
        {1, 1, 1, 2},
        {2, 1, 2, 2},
        {3, 0, 3, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runsOf(c.mask, c.width, c.height), c.expected)
        << c.name << ": " << describe(runsOf(c.mask, c.width, c.height));
    // The finished outline must be empty exactly when there are no runs, including for a mask
    // without pixels.
    EXPECT_EQ(SelectionTools::outline(c.mask, c.width, c.height).isEmpty(), c.expected.empty())
        << c.name;
  }
}

TEST(SelectionToolsTest, OutlinesMatchTheLineByLineTrace) {
  // Sizes across the bands of rows and strips of lines the trace runs in parallel, widths that
  // are not multiples of eight, and soft bytes on both sides of 128.
  struct Case {
    int width, height;
    double density;
    std::uint64_t seed;
  };
  const Case cases[] = {{1, 1, 0.5, 1},     {7, 5, 0.5, 2},     {13, 1, 0.3, 3},    {1, 70, 0.6, 4},
                        {300, 140, 0.5, 5}, {531, 67, 0.02, 6}, {257, 129, 0.97, 7}};
  for (const Case& c : cases) {
    // A fixed seed per case makes a failure repeatable.
    SeededRandom random(c.seed);
    Mask mask(static_cast<std::size_t>(c.width) * c.height);
    // Blobs rather than pure noise, so that runs are of every length.
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // A pixel is inside by chance, or with a further chance of 0.8 when the one above it is
        // inside, which draws the blobs out downward.
        const bool in = random.unit() < c.density ||
                        (y > 0 && at(mask, c.width, x, y - 1) >= 128 && random.unit() < 0.8);
        // Inside bytes land in 128 to 255 and outside ones in 0 to 127, so the trace has to test
        // the threshold and not just for zero.
        mask[static_cast<std::size_t>(y) * c.width + x] =
            static_cast<std::uint8_t>(in ? 128 + random.next() % 128 : random.next() % 128);
      }
    }
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(runsOf(mask, c.width, c.height), referenceRuns(mask, c.width, c.height)) << name;
    // A region that holds every inside pixel gives the same runs.
    const SelectionPtr made =
        SelectionTools::selection(mask, c.width, c.height, SelectionOp::replace, nullptr);
    ASSERT_NE(made, nullptr) << name;
    // The bounds enclose each non-zero byte and so each one of 128 or more; limiting the trace to
    // them must not lose or cut a run.
    EXPECT_EQ(outlineRuns(mask.data(), c.width, c.height, made->bounds(), 1u << 30),
              referenceRuns(mask, c.width, c.height))
        << name;
  }
}

TEST(SelectionToolsTest, AnOutlineTooRaggedToTraceGivesWayToTheBounds) {
  // Separate dots two pixels apart: two runs per dot on each of its four sides' lines.
  const int side = 64;
  Mask dots(static_cast<std::size_t>(side) * side, 0);
  // The dots take 31 rows and 30 columns with a gap on each side, so no runs join: 930 dots with 4
  // runs each make 3720.
  for (int y = 1; y < side - 1; y += 2) {
    for (int x = 2; x < side - 3; x += 2) dots[static_cast<std::size_t>(y) * side + x] = 255;
  }
  const std::size_t all = referenceRuns(dots, side, side).size();
  // The limit is inclusive: exactly as many runs as allowed are returned, and one fewer gives no
  // result instead of a partial list.
  EXPECT_EQ(outlineRuns(dots.data(), side, side, {0, 0, side, side}, all)->size(), all);
  EXPECT_EQ(outlineRuns(dots.data(), side, side, {0, 0, side, side}, all - 1), std::nullopt);
  // This is the box around the dots. Its right and bottom lines are at 2 + 59 = 61 and 1 + 61 =
  // 62, and the four runs keep the usual order.
  EXPECT_EQ(rectangleRuns({2, 1, 59, 61}),
            (Runs{{2, 1, 61, 1}, {2, 62, 61, 62}, {2, 1, 2, 62}, {61, 1, 61, 62}}));
  // An empty rectangle gives no runs at all, not four of zero length.
  EXPECT_TRUE(rectangleRuns(IRect::zero).empty());
}

TEST(SelectionToolsTest, SelectionsCarryTheirBoundsAndOutline) {
  // A byte below 128 counts for the bounds but not for the outline.
  Mask faint = rectangleMask(6, 5, 4, 3, 1, 1, 100);
  const SelectionPtr soft = SelectionTools::selection(faint, 6, 5, SelectionOp::replace, nullptr);
  ASSERT_NE(soft, nullptr);
  EXPECT_EQ(soft->bounds(), (IRect{4, 3, 1, 1}));
  EXPECT_TRUE(soft->outline().isEmpty());

  const Mask block = rectangleMask(6, 5, 1, 2, 3, 2);
  const SelectionPtr hard = SelectionTools::selection(block, 6, 5, SelectionOp::replace, nullptr);
  ASSERT_NE(hard, nullptr);
  EXPECT_EQ(hard->bounds(), (IRect{1, 2, 3, 2}));
  // The outline is in grid coordinates too, so its box matches the pixel bounds exactly.
  EXPECT_EQ(hard->outline().boundingBox(), RectF(1, 2, 3, 2));
}

TEST(SelectionToolsTest, MasksFromAlphaAndFromSelections) {
  // Two by two tiles, the last ones cut by the canvas; only one tile is present.
  TileSet set(TileGrid(300, 260));
  // Both pixels lie in the last tile, past 256 on each axis. Their colours differ from their
  // alphas, so reading the wrong channel would show.
  set.setPixel(280, 259, {10, 10, 10, 37});
  set.setPixel(256, 256, {0, 0, 0, 255});
  const Mask mask = SelectionTools::fromAlpha(set);
  ASSERT_EQ(mask.size(), 300u * 260u);
  Mask expected(mask.size(), 0);
  expected[259 * 300 + 280] = 37;
  expected[256 * 300 + 256] = 255;
  EXPECT_EQ(mask, expected);
  // Without any tile the mask still has its full length, filled with zeros.
  EXPECT_EQ(SelectionTools::fromAlpha(TileSet(TileGrid(300, 260))), Mask(300 * 260, 0));

  const SelectionPtr selection = Selection::fromMask(expected, 300, 260);
  EXPECT_EQ(SelectionTools::maskArray(*selection), expected);
  // A selection without pixels gives an empty array, not an error.
  EXPECT_TRUE(SelectionTools::maskArray(*Selection::all(0, 0)).empty());
}

TEST(SelectionToolsTest, MaskOperationsRefuseMasksOfAnotherLength) {
  // One byte short of the 12 that 4 x 3 needs.
  const Mask shortMask(11, 255);
  const auto refuses = [](auto operation) { EXPECT_THROW(operation(), std::invalid_argument); };
  refuses([&] { SelectionTools::outline(shortMask, 4, 3); });
  refuses([&] { SelectionTools::feather(shortMask, 4, 3, 2); });
  // Amounts that would leave nothing to compute must not skip the length check.
  refuses([&] { SelectionTools::grow(shortMask, 4, 3, 0); });
  refuses([&] { SelectionTools::smooth(shortMask, 4, 3, 0); });
  refuses([&] { SelectionTools::border(shortMask, 4, 3, -1); });
  // The product of -1 and 0 is 0, which matches the empty mask's length, so a negative side has to
  // be refused on its own.
  refuses([&] { SelectionTools::feather(Mask{}, -1, 0, 2); });
  refuses([&] { maskPass(shortMask, 3, 4, [](const FxImage& image) { return image; }); });
}

TEST(SelectionToolsTest, RefinementsAtZeroNegativeAndNaNAmounts) {
  const int width = 5, height = 4;
  // The bytes include 127 and 128, the two values on either side of the threshold.
  const Mask soft{0, 40, 127, 128, 255, 255, 128, 127, 1, 0, 9, 200, 130, 0, 0, 0, 0, 0, 77, 255};
  Mask hard = soft;
  for (std::uint8_t& v : hard) v = v >= 128 ? 255 : 0;
  const Mask zeros(soft.size(), 0);
  struct Case {
    const char* name;
    Mask (*refine)(std::span<const std::uint8_t>, int, int, double);
    double amount;
    // Refers to the masks above instead of copying them, so they must outlive the table.
    const Mask& expected;
  };
  // NaN acts as 0 throughout. At such amounts feather and grow hand the mask back unchanged,
  // smooth still applies its threshold, and a border without width selects nothing.
  const Case cases[] = {
      {"feather 0", SelectionTools::feather, 0, soft},
      {"feather -3", SelectionTools::feather, -3, soft},
      {"feather NaN", SelectionTools::feather, kNaN, soft},
      {"grow 0", SelectionTools::grow, 0, soft},
      {"grow NaN", SelectionTools::grow, kNaN, soft},
      {"smooth 0 thresholds at 128", SelectionTools::smooth, 0, hard},
      {"smooth -2", SelectionTools::smooth, -2, hard},
      {"smooth NaN", SelectionTools::smooth, kNaN, hard},
      {"border 0", SelectionTools::border, 0, zeros},
      {"border -6", SelectionTools::border, -6, zeros},
      {"border NaN", SelectionTools::border, kNaN, zeros},
      {"border -infinity", SelectionTools::border, -kInfinity, zeros},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.refine(soft, width, height, c.amount), c.expected) << c.name;
}

TEST(SelectionToolsTest, GrowAndShrinkByADisc) {
  const int side = 41;
  // One pixel grows into the disc of the pixels whose centres lie within the radius.
  const Mask dot = rectangleMask(side, side, 20, 20, 1, 1);
  const Mask grown = SelectionTools::grow(dot, side, side, 6);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Compares squared whole numbers, so the rim is exact: (26, 20) gives 36 and is in, while
      // (25, 24) gives 25 + 16 = 41 and is out.
      const bool inDisc = (x - 20) * (x - 20) + (y - 20) * (y - 20) <= 36;
      ASSERT_EQ(at(grown, side, x, y), inDisc ? 255 : 0) << x << ", " << y;
    }
  }
  // A square shrinks by the radius on every side; the canvas edge is no border, so a mask
  // selected everywhere stays selected everywhere.
  const Mask square = rectangleMask(side, side, 10, 5, 20, 30);
  // Columns 10 to 29 become 13 to 26 and rows 5 to 34 become 8 to 31, which leaves 14 x 24.
  EXPECT_EQ(SelectionTools::grow(square, side, side, -3), rectangleMask(side, side, 13, 8, 14, 24));
  const Mask full(static_cast<std::size_t>(side) * side, 255);
  EXPECT_EQ(SelectionTools::grow(full, side, side, -5), full);
  // An infinite amount is the largest radius there is.
  EXPECT_EQ(SelectionTools::grow(dot, side, side, kInfinity), full);
  // Unlike the full mask, the square has unselected pixels around it, so the largest shrink
  // removes it completely.
  EXPECT_EQ(SelectionTools::grow(square, side, side, -kInfinity), Mask(full.size(), 0));
}

TEST(SelectionToolsTest, FeatherSmoothAndBorder) {
  const int width = 40, height = 30;
  // The left half selected: the feathered edge falls off across the border, keeps every row
  // alike and has no dark rim at the canvas edge.
  const Mask half = rectangleMask(width, height, 0, 0, 20, height);
  const Mask feathered = SelectionTools::feather(half, width, height, 3);
  for (int y = 0; y < height; ++y) {
    // Full value at the canvas edge shows that the blur treats the selection as continuing beyond
    // it; zeros out there would darken this column.
    EXPECT_EQ(at(feathered, width, 0, y), 255);
    EXPECT_EQ(at(feathered, width, width - 1, y), 0);
    for (int x = 1; x < width; ++x) {
      ASSERT_LE(at(feathered, width, x, y), at(feathered, width, x - 1, y)) << x << ", " << y;
      ASSERT_EQ(at(feathered, width, x, y), at(feathered, width, x, 0));
    }
  }
  // The border runs between columns 19 and 20, so the half value must fall between them. A feather
  // shifted by a pixel would fail one of the two checks.
  EXPECT_GT(at(feathered, width, 19, 0), 128);
  EXPECT_LT(at(feathered, width, 20, 0), 128);
  EXPECT_GT(at(feathered, width, 22, 0), 0);
  EXPECT_LT(at(feathered, width, 17, 0), 255);

  // Smoothing rounds a square's corners and leaves only 0 and 255.
  const Mask square = rectangleMask(width, height, 10, 5, 20, 20);
  const Mask smoothed = SelectionTools::smooth(square, width, height, 4);
  for (const std::uint8_t v : smoothed) ASSERT_TRUE(v == 0 || v == 255);
  // The corner has unselected pixels on two sides and drops out, while the middle of a straight
  // edge keeps its place.
  EXPECT_EQ(at(smoothed, width, 10, 5), 0);
  EXPECT_EQ(at(smoothed, width, 20, 5), 255);
  EXPECT_EQ(at(smoothed, width, 20, 15), 255);

  // A border 6 wide: 3 pixels each side of the square's edge.
  const Mask band = SelectionTools::border(square, width, height, 6);
  struct Probe {
    int x, y;
    std::uint8_t expected;
  };
  // The square's top edge is the line y = 5. Rows 5 to 7 inside and 2 to 4 outside belong to the
  // band, so rows 1 and 8 are the first ones beyond it.
  for (const Probe p : {Probe{20, 5, 255}, Probe{20, 4, 255}, Probe{20, 2, 255}, Probe{20, 7, 255},
                        Probe{20, 1, 0}, Probe{20, 8, 0}, Probe{20, 15, 0}, Probe{0, 0, 0}}) {
    EXPECT_EQ(at(band, width, p.x, p.y), p.expected) << p.x << ", " << p.y;
  }
}

TEST(SelectionToolsTest, TheMaskPassKeepsRowsAndValues) {
  // An identity filter gives back every byte in place; a blur of a corner stays in the corner.
  const int width = 9, height = 7;
  Mask mask(static_cast<std::size_t>(width) * height);
  // The 63 bytes are all different, because 29 is odd and the factors stay below 256, so a swapped
  // row or column cannot go unnoticed.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(i * 29 + 1);
  EXPECT_EQ(maskPass(mask, width, height, [](const FxImage& image) { return image; }), mask);
  const Mask corner = rectangleMask(width, height, 0, 0, 2, 2);
  const Mask blurred =
      maskPass(corner, width, height, [](const FxImage& image) { return gaussianBlur(image, 1); });
  // This needs the edge pixels to continue outside the canvas: with sigma 1 that leaves about 222
  // here, while zeros outside would leave about 99. It also shows that the rows are not flipped.
  EXPECT_GT(at(blurred, width, 0, 0), 200);
  EXPECT_EQ(at(blurred, width, width - 1, height - 1), 0);
  // A side of 0 with an empty mask is a valid input and gives an empty result.
  EXPECT_TRUE(maskPass(Mask{}, 0, 5, [](const FxImage& image) { return image; }).empty());
}

}  // namespace
}  // namespace lumatel
