/*
 * Checks region finding, bucket, selection and gradient fills, and shape rendering against values
 * worked out by hand or by a slow reference. For regions, referenceRegion recomputes the mask
 * straight from the definition and boundsOf its rectangle, and both must equal what fillMask
 * returns. Two generated patterns supply the hard cases: noisy blobs that cross tile edges and a
 * winding corridor. The fill tests also compare returned rectangles, dirty tiles and unallocated
 * tiles, to show that a fill touches no more than it should.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/PixelLimits.h"
#include "engine/core/SeededRandom.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/tests/AreaTestSupport.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Mask = std::vector<std::uint8_t>;

constexpr RGBA8 kClear{0, 0, 0, 0};
constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kBlue{0, 0, 255, 255};

Mask bytesOf(const CoverageMask& mask) { return Mask(mask.data(), mask.data() + mask.size()); }

// The region by its definition: a breadth-first walk (or every match), then growth passes that
// each add the pixels with a neighbour in the region.
Mask referenceRegion(const Layer& layer, int sx, int sy, const FillOptions& options) {
  const int w = layer.grid().width(), h = layer.grid().height();
  // Read from the layer itself, so sampleAllLayers has no effect here; the cases compared with
  // this function leave it false.
  const RGBA8 seed = layer.pixel(sx, sy);
  // Negative tolerances act as 0 and large ones as 255, at which any two bytes match. Clamping
  // comes before the narrowing to int, which could otherwise change the value.
  const int tol = static_cast<int>(std::clamp<std::int64_t>(options.tolerance, 0, 255));
  const auto matches = [&](int x, int y) {
    const RGBA8 p = layer.pixel(x, y);
    // Each byte, alpha included, must lie within the tolerance on its own; the differences are not
    // added up.
    for (int c = 0; c < 4; ++c) {
      if (std::abs(p[c] - seed[c]) > tol) return false;
    }
    return true;
  };
  Mask mask(static_cast<std::size_t>(w) * h, 0);
  const auto at = [&](int x, int y) -> std::uint8_t& {
    return mask[static_cast<std::size_t>(y) * w + x];
  };
  if (options.contiguous) {
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    // Pixels are marked when they are queued, not when they are taken out, so each enters the
    // queue at most once.
    at(sx, sy) = 255;
    while (!queue.empty()) {
      const auto [x, y] = queue.front();
      queue.pop_front();
      const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& step : steps) {
        const int nx = x + step[0], ny = y + step[1];
        // The bounds come first because at() indexes without checking. With four steps and no
        // diagonals, areas that touch only at a corner stay apart.
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(nx, ny) != 0 || !matches(nx, ny)) continue;
        at(nx, ny) = 255;
        queue.emplace_back(nx, ny);
      }
    }
  } else {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) at(x, y) = matches(x, y) ? 255 : 0;
    }
  }
  // At most 4 passes, whatever expand asks for; zero and negative values give none.
  for (std::int64_t pass = 0; pass < std::min<std::int64_t>(options.expand, 4); ++pass) {
    // Neighbours are read from the old mask and additions go to the copy. Growing in place would
    // let a pixel added early in the scan pass the region on, so that a single pass could run
    // across the canvas.
    Mask grown = mask;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool near = (x > 0 && at(x - 1, y)) || (x + 1 < w && at(x + 1, y)) ||
                          (y > 0 && at(x, y - 1)) || (y + 1 < h && at(x, y + 1));
        if (near) grown[static_cast<std::size_t>(y) * w + x] = 255;
      }
    }
    mask = std::move(grown);
  }
  return mask;
}

// Needs at least one set pixel, which a region has because its seed matches itself; an empty mask
// would give a negative size. The + 1 counts both end pixels: columns 3 to 5 make a width of 3.
IRect boundsOf(const Mask& mask, int width) {
  int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i]) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Blobs of a few colours with noise over three tiles by two, some of them transparent, so that
// regions wind across tile edges and tolerances matter.
void writeBlobs(Layer& layer, std::uint64_t seed) {
  SeededRandom random(seed);
  std::vector<RGBA8> noise;
  // Values run from 0 to 23, so a tolerance of 24 spans the noise within one colour, while 0 lets
  // the noise split it. Braces evaluate their elements left to right, which fixes the order of the
  // two draws and keeps the pattern the same for a given seed.
  for (int i = 0; i < 4096; ++i)
    noise.push_back({static_cast<std::uint8_t>(random.next() % 24), 0, 0,
                     static_cast<std::uint8_t>(random.next() % 24)});
  writePattern(layer, [&](int x, int y) -> RGBA8 {
    // Slanted bands plus rings, both by integer division. At (40, 30) this is 100 / 90 + 2500 /
    // 40000 = 1 + 0, cell 1; at (290, 250) it is 790 / 90 + 146600 / 40000 = 8 + 3 = 11, which is
    // cell 3.
    const int cell = ((x + 2 * y) / 90 + (x * x + y * y) / 40000) % 4;
    const RGBA8 n = noise[static_cast<std::size_t>((x * 31 + y * 17) % 4096)];
    switch (cell) {
      case 0:
        return kClear;
      case 1:
        return {static_cast<std::uint8_t>(200 + n[0]), 40, 40, 255};
      case 2:
        return {30, static_cast<std::uint8_t>(150 + n[0]), 90,
                static_cast<std::uint8_t>(200 + n[3])};
      default:
        return {10, 10, static_cast<std::uint8_t>(120 + n[0]), 255};
    }
  });
}

TEST(FillTest, FillOptionsDefaultsAndStrictStoredForm) {
  const FillOptions defaults;
  EXPECT_EQ(defaults, (FillOptions{32, true, false, 1}));
  // Tolerance -5 and expand 9 lie outside the range that has an effect, yet must survive the round
  // trip: the limits apply when filling, not when storing.
  const FillOptions custom{-5, false, true, 9};
  EXPECT_EQ(FillOptions::fromJson(custom.toJson()), custom);
  EXPECT_EQ(custom.toJson().dump(),
            R"({"tolerance":-5,"contiguous":false,"sampleAllLayers":true,"expand":9})");
  // Decoding needs every key; a missing one throws instead of falling back to its default.
  for (const char* key : {"tolerance", "contiguous", "sampleAllLayers", "expand"}) {
    Json missing = defaults.toJson();
    missing.erase(key);
    EXPECT_THROW(FillOptions::fromJson(missing), JsonDecodeError) << key;
  }
  Json mistyped = defaults.toJson();
  mistyped["tolerance"] = 2.5;
  EXPECT_THROW(FillOptions::fromJson(mistyped), JsonDecodeError);
  mistyped = defaults.toJson();
  mistyped["contiguous"] = 1;
  EXPECT_THROW(FillOptions::fromJson(mistyped), JsonDecodeError);
}

TEST(FillTest, GradientKindsHaveStableIdentifiers) {
  EXPECT_EQ(encodeJson(GradientKind::linear), "linear");
  EXPECT_EQ(encodeJson(GradientKind::radial), "radial");
  EXPECT_EQ(encodeJson(GradientKind::reflected), "reflected");
  EXPECT_EQ(decodeJson<GradientKind>(Json("reflected")), GradientKind::reflected);
  EXPECT_THROW(decodeJson<GradientKind>(Json("conic")), JsonDecodeError);
}

// Red walls every 16 rows with a gap at alternating ends: one blue path winds down the canvas,
// turning back at every wall.
void writeSerpentine(Layer& layer) {
  const int width = layer.grid().width();
  writePattern(layer, [width](int x, int y) {
    if (y % 16 != 15) return kBlue;
    // The walls are rows 15, 31, 47 and so on. For the first, y / 16 is 0, which is even, so its
    // gap of 3 pixels is at the right; the next has it at the left.
    const bool gapRight = (y / 16) % 2 == 0;
    return (gapRight ? x >= width - 3 : x < 3) ? kBlue : kRed;
  });
}

TEST(FillTest, RegionMatchesItsDefinitionOnPatternedLayers) {
  struct Case {
    const char* name;
    bool serpentine;
    FillOptions options;
    int x, y;
  };
  // The blob seeds are chosen by the cell they hit: (5, 5) is transparent, (40, 30) reddish, (290,
  // 250) and (120, 100) bluish. Tolerance 300 acts as 255 and takes the whole canvas. In the
  // winding pattern (600, 420) lies below the last wall, row 415, so the walk has to climb the
  // full height, and (100, 15) is on a wall.
  const Case cases[] = {
      {"contiguous, exact", false, {0, true, false, 0}, 40, 30},
      {"contiguous, tolerance 30", false, {30, true, false, 0}, 40, 30},
      {"contiguous, transparent seed", false, {32, true, false, 1}, 5, 5},
      {"contiguous, grown twice", false, {24, true, false, 2}, 290, 250},
      {"global, tolerance 24", false, {24, false, false, 0}, 290, 250},
      {"global, grown by the most passes", false, {32, false, false, 9}, 120, 100},
      {"everything at 300", false, {300, true, false, 1}, 10, 400},
      {"winding path", true, {0, true, false, 0}, 600, 420},
      {"winding path grown", true, {0, true, false, 3}, 10, 3},
      {"walls", true, {0, false, false, 1}, 100, 15},
  };
  OmbrelDocument blobs(700, 430), serpentine(700, 430);
  writeBlobs(blobs.activeLayer(), 5);
  writeSerpentine(serpentine.activeLayer());
  for (const Case& c : cases) {
    const OmbrelDocument& document = c.serpentine ? serpentine : blobs;
    const std::optional<FillRegion> region = document.fillMask(c.x, c.y, c.options);
    ASSERT_TRUE(region) << c.name;
    const Mask expected = referenceRegion(document.activeLayer(), c.x, c.y, c.options);
    EXPECT_EQ(bytesOf(region->mask), expected) << c.name;
    EXPECT_EQ(region->bounds, boundsOf(expected, 700)) << c.name;
    // Declared after the first run, so the region is computed once without this limit and once
    // under it. Both must give the same bytes, however the work is divided.
    const ConcurrencyLimit one(1);
    EXPECT_EQ(bytesOf(document.fillMask(c.x, c.y, c.options)->mask), expected) << c.name;
    EXPECT_TRUE(document.dirtyTiles().empty()) << c.name;
  }
}

TEST(FillTest, ToleranceBoundaryIsInclusiveOnEveryByte) {
  struct Case {
    const char* name;
    std::int64_t tolerance;
    RGBA8 other;
    bool matches;
  };
  const RGBA8 seed{100, 60, 40, 200};
  const Case cases[] = {
      {"alpha 32 off at 32", 32, {100, 60, 40, 232}, true},
      {"alpha 32 off at 31", 31, {100, 60, 40, 232}, false},
      {"red 32 below at 32", 32, {68, 60, 40, 200}, true},
      {"blue 33 above at 32", 32, {100, 60, 73, 200}, false},
      {"one off at 0", 0, {101, 60, 40, 200}, false},
      {"one off at -5", -5, {100, 60, 40, 199}, false},
      {"equal at -5", -5, seed, true},
      {"far at 300", 300, {0, 255, 255, 0}, true},
      {"far at 255", 255, {0, 255, 255, 0}, true},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(4, 1);
    writePixel(document.activeLayer(), 0, 0, seed);
    writePixel(document.activeLayer(), 1, 0, c.other);
    for (const bool contiguous : {true, false}) {
      // No growth here: a single pass would cover the neighbouring pixel whether it matched or
      // not.
      const auto region = document.fillMask(0, 0, {c.tolerance, contiguous, false, 0});
      EXPECT_EQ(region->mask.data()[1], c.matches ? 255 : 0) << c.name;
    }
  }
}

TEST(FillTest, CornersDoNotJoinAContiguousRegion) {
  // Two red squares touching at one corner, on blue.
  OmbrelDocument document(8, 8);
  // Red where both coordinates are below 4 or neither is, so the squares meet only between (3, 3)
  // and (4, 4).
  writePattern(document.activeLayer(),
               [](int x, int y) { return (x < 4) == (y < 4) ? kRed : kBlue; });
  const auto contiguous = document.fillMask(1, 1, {0, true, false, 0});
  EXPECT_EQ(contiguous->bounds, (IRect{0, 0, 4, 4}));
  EXPECT_EQ(contiguous->mask.row(6)[6], 0);
  const auto global = document.fillMask(1, 1, {0, false, false, 0});
  EXPECT_EQ(global->bounds, (IRect{0, 0, 8, 8}));
  EXPECT_EQ(global->mask.row(6)[6], 255);
  EXPECT_EQ(global->mask.row(6)[1], 0);
}

TEST(FillTest, GrowthAddsRingsWithoutCornersAndStopsAtTheEdge) {
  struct Case {
    std::int64_t expand;
    int rings;
  };
  const Case cases[] = {{0, 0}, {-3, 0}, {1, 1}, {2, 2}, {9, 4}};
  // One red pixel at (5, 5) and one at the left edge (0, 9), far enough apart on blue.
  OmbrelDocument document(16, 12);
  // The two pixels are 5 + 4 = 9 steps apart, so even diamonds of 4 rings do not overlap.
  writePattern(document.activeLayer(), [](int x, int y) {
    return (x == 5 && y == 5) || (x == 0 && y == 9) ? kRed : kBlue;
  });
  for (const Case& c : cases) {
    const auto region = document.fillMask(5, 5, {0, false, false, c.expand});
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Growth by n passes reaches every pixel within n steps, a diamond.
        const bool reached = std::abs(x - 5) + std::abs(y - 5) <= c.rings ||
                             std::abs(x - 0) + std::abs(y - 9) <= c.rings;
        EXPECT_EQ(region->mask.row(y)[x], reached ? 255 : 0)
            << "expand " << c.expand << " at " << x << "," << y;
      }
    }
    // With 4 rings, rows 1 to min(11, 13) = 11 give a height of 11 and columns 0 to 9 a width of
    // 10. The pixel at the edge holds the left side at 0.
    const int top = 5 - c.rings, bottom = std::min(11, 9 + c.rings);
    EXPECT_EQ(region->bounds, (IRect{0, top, 6 + c.rings, bottom - top + 1})) << c.expand;
  }
}

TEST(FillTest, SeedsOffTheCanvasGiveNoRegion) {
  OmbrelDocument document(10, 6);
  const FillOptions options;
  // One pixel beyond each of the four sides. This counts as an ordinary result, not an error:
  // fillMask gives an empty optional and bucketFill an empty rectangle.
  for (const auto& [x, y] : {std::pair{-1, 0}, {10, 0}, {0, -1}, {0, 6}}) {
    EXPECT_FALSE(document.fillMask(x, y, options)) << x << "," << y;
    EXPECT_EQ(document.bucketFill(x, y, OmbrelColor::black, options, 1), IRect::zero);
  }
  EXPECT_TRUE(document.activeLayer().isEmpty());
}

TEST(FillTest, SamplingAllLayersReadsTheComposite) {
  OmbrelDocument document(300, 40);
  Layer& bottom = document.activeLayer();
  writePattern(bottom, [](int x, int) { return x < 150 ? kRed : kBlue; });
  document.addLayer();  // empty and active
  // The new layer is transparent all over, so sampling it alone takes the whole canvas, while the
  // composite still shows the colour edge at x = 150.
  const auto own = document.fillMask(10, 10, {0, true, false, 0});
  EXPECT_EQ(own->bounds, (IRect{0, 0, 300, 40}));
  const auto all = document.fillMask(10, 10, {0, true, true, 0});
  EXPECT_EQ(all->bounds, (IRect{0, 0, 150, 40}));
}

TEST(FillTest, BucketFillPaintsTheRegionThroughTheSelection) {
  const OmbrelColor white{1, 1, 1, 1};
  {
    OmbrelDocument document(300, 280);
    // On an empty layer every pixel matches the seed, so the fill spans the canvas and marks its
    // two by two tiles dirty.
    EXPECT_EQ(document.bucketFill(3, 3, white, FillOptions{}, 1), (IRect{0, 0, 300, 280}));
    EXPECT_EQ(document.activeLayer().pixel(299, 279), (RGBA8{255, 255, 255, 255}));
    EXPECT_EQ(document.takeDirtyTiles(), (std::vector<int>{0, 1, 2, 3}));
  }
  OmbrelDocument document(20, 10);
  document.setSelection(selectionWhere(20, 10, [](int x, int) -> std::uint8_t {
    return x < 5 ? 0 : x < 10 ? 128 : 255;
  }));
  // The rectangle is that of the region and includes the columns that the selection keeps clear.
  EXPECT_EQ(document.bucketFill(0, 0, white, FillOptions{}, 1), (IRect{0, 0, 20, 10}));
  EXPECT_EQ(document.activeLayer().pixel(2, 4), kClear);
  // White through a coverage of 128 has alpha 128, and its premultiplied colour bytes equal that
  // alpha.
  EXPECT_EQ(document.activeLayer().pixel(7, 4), (RGBA8{128, 128, 128, 128}));
  EXPECT_EQ(document.activeLayer().pixel(15, 4), (RGBA8{255, 255, 255, 255}));
}

TEST(FillTest, LocksRefuseEveryFill) {
  OmbrelDocument document(30, 20);
  writeBlobs(document.activeLayer(), 2);
  document.activeLayer().isLocked = true;
  const std::uint64_t before = document.fingerprint();
  const OmbrelColor green{0, 1, 0, 1};
  EXPECT_EQ(document.bucketFill(1, 1, green, FillOptions{}, 1), IRect::zero);
  EXPECT_EQ(document.fillSelection(green, 1), IRect::zero);
  EXPECT_EQ(document.gradientFill({0, 0}, {30, 0}, GradientKind::linear, green, green, 1),
            IRect::zero);
  EXPECT_EQ(document.fingerprint(), before);
  EXPECT_TRUE(document.dirtyTiles().empty());
}

TEST(FillTest, FillsTakeTheExactColourAndAlphaLockKeepsAlpha) {
  const OmbrelColor colour{0.2, 0.4, 0.6, 1};
  // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, so the expected bytes involve no rounding
  // choice.
  const RGBA8 exact{51, 102, 153, 255};
  OmbrelDocument document(40, 30);
  Layer& layer = document.activeLayer();
  writePattern(layer, [](int x, int y) -> RGBA8 {
    if (x < 10) return kClear;
    if (x < 20) return {90, 20, 5, 128};
    return {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8), 7, 255};
  });
  layer.alphaLocked = true;
  // Without a selection the fill takes the whole canvas. The rectangle covers the transparent band
  // too, although the lock leaves it unchanged.
  EXPECT_EQ(document.fillSelection(colour, 1), (IRect{0, 0, 40, 30}));
  EXPECT_EQ(layer.pixel(5, 5), kClear);
  EXPECT_EQ(layer.pixel(15, 5)[3], 128);
  EXPECT_EQ(layer.pixel(25, 5), exact);
  layer.alphaLocked = false;
  document.fillSelection(colour, 1);
  // With the lock off, an opaque fill replaces whatever was there, the transparent band included.
  for (const RGBA8& pixel : pixelsOf(layer)) ASSERT_EQ(pixel, exact);
}

TEST(FillTest, PaintCoverageOffTheCanvasDoesNothing) {
  OmbrelDocument document(20, 20);
  const auto full = [](int, int, int) {
    static const std::uint8_t bytes[256] = {255};
    return bytes;
  };
  EXPECT_EQ(
      document.paintCoverage(document.activeLayer(), {30, 0, 5, 5}, OmbrelColor::black, 1, full),
      IRect::zero);
  EXPECT_TRUE(document.dirtyTiles().empty());
  EXPECT_EQ(document.activeLayer().tiles()[0], nullptr);
  // A layer that is not the document's, here with a grid of its own, throws, while a rectangle off
  // the canvas merely paints nothing.
  Layer foreign("Other", TileGrid(10, 10));
  EXPECT_THROW(document.paintCoverage(foreign, {0, 0, 5, 5}, OmbrelColor::black, 1, full),
               std::invalid_argument);
}

// The layer after a gradient on an empty 11 x 3 canvas.
std::vector<RGBA8> gradientRow(GradientKind kind, PointF from, PointF to, const OmbrelColor& start,
                               const OmbrelColor& end) {
  OmbrelDocument document(11, 3);
  // EXPECT rather than ASSERT, because a fatal check returns without a value and so cannot stand
  // in a function that returns a vector.
  EXPECT_EQ(document.gradientFill(from, to, kind, start, end, 1), (IRect{0, 0, 11, 3}));
  std::vector<RGBA8> row;
  // Row 1 has its pixel centres at y = 1.5, the height of the points the tests pass in, so
  // distances along it are purely horizontal.
  for (int x = 0; x < 11; ++x) row.push_back(document.activeLayer().pixel(x, 1));
  return row;
}

TEST(FillTest, GradientsReachTheirEndColoursAndMeetHalfway) {
  const OmbrelColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // Pixel centres x + 0.5 from 0.5 to 10.5: t = x / 10, so pixel 5 is the midpoint.
  const std::vector<RGBA8> linear =
      gradientRow(GradientKind::linear, {0.5, 1.5}, {10.5, 1.5}, red, blue);
  EXPECT_EQ(linear[0], kRed);
  // Half of 255 is 127.5, rounded up to 128 for both red and blue.
  EXPECT_EQ(linear[5], (RGBA8{128, 0, 128, 255}));
  EXPECT_EQ(linear[10], kBlue);
  // Behind the start and beyond the end the end colours hold.
  const std::vector<RGBA8> inner =
      gradientRow(GradientKind::linear, {3.5, 1.5}, {7.5, 1.5}, red, blue);
  // Pixel 1 lies at t = (1.5 − 3.5) / 4 = −0.5 and pixel 9 at t = 1.5; both are held to the range
  // 0 to 1.
  EXPECT_EQ(inner[1], kRed);
  EXPECT_EQ(inner[9], kBlue);
  // Mirrored at the start: equal distances before and after it look alike.
  const std::vector<RGBA8> reflected =
      gradientRow(GradientKind::reflected, {5.5, 1.5}, {10.5, 1.5}, red, blue);
  // Here t is the distance from x = 5.5 divided by 5, whichever the direction, so pixel 0 at
  // distance 5 has the full end colour.
  for (int d = 0; d <= 5; ++d) EXPECT_EQ(reflected[5 - d], reflected[5 + d]) << d;
  EXPECT_EQ(reflected[5], kRed);
  EXPECT_EQ(reflected[0], kBlue);
  const std::vector<RGBA8> radial =
      gradientRow(GradientKind::radial, {5.5, 1.5}, {10.5, 1.5}, red, blue);
  EXPECT_EQ(radial[5], kRed);
  EXPECT_EQ(radial[0], kBlue);
  EXPECT_EQ(radial[4], radial[6]);
}

TEST(FillTest, GradientOfOnePointAndOfTransparentEnds) {
  const OmbrelColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const PointF point{5.5, 1.5};  // the centre of pixel (5, 1)
  // With both points equal there is no length to divide by, and these two kinds give the start
  // colour throughout. The radial gradient below, of radius 0, keeps the start colour only at the
  // pixel whose centre is the point and gives the end colour elsewhere.
  for (const GradientKind kind : {GradientKind::linear, GradientKind::reflected}) {
    for (const RGBA8& pixel : gradientRow(kind, point, point, red, blue)) EXPECT_EQ(pixel, kRed);
  }
  const std::vector<RGBA8> radial = gradientRow(GradientKind::radial, point, point, red, blue);
  for (int x = 0; x < 11; ++x)
    EXPECT_EQ(radial[static_cast<std::size_t>(x)], x == 5 ? kRed : kBlue);

  // Opaque red into nothing: the colour stays red as alpha falls.
  const std::vector<RGBA8> fading =
      gradientRow(GradientKind::linear, {0.5, 1.5}, {10.5, 1.5}, red, OmbrelColor::clear);
  for (int x = 0; x < 11; ++x) {
    const RGBA8& p = fading[static_cast<std::size_t>(x)];
    // In premultiplied bytes, red equal to alpha means full red at whatever alpha is left. Alpha
    // falls by about 25.5 per pixel, so even after rounding it drops at each step.
    EXPECT_EQ(p[0], p[3]) << x;
    EXPECT_EQ(p[1] + p[2], 0) << x;
    if (x > 0) {
      EXPECT_LT(p[3], fading[static_cast<std::size_t>(x) - 1][3]) << x;
    }
  }
  OmbrelDocument document(11, 3);
  document.gradientFill({0, 0}, {11, 0}, GradientKind::linear, OmbrelColor::clear,
                        OmbrelColor{0, 1, 0, 0}, 1);
  // Both ends have alpha 0, so the green of the second adds nothing and the layer stays empty.
  EXPECT_TRUE(document.activeLayer().isEmpty());
}

TEST(FillTest, GradientStaysInsideTheSelection) {
  OmbrelDocument document(300, 20);
  // A block of 20 × 4 pixels that lies in tile 1, since tile 0 ends at x = 255. Tile 0 must
  // therefore stay null and off the dirty list.
  document.setSelection(selectionWhere(300, 20, [](int x, int y) -> std::uint8_t {
    return x >= 260 && x < 280 && y >= 4 && y < 8 ? 255 : 0;
  }));
  EXPECT_EQ(document.gradientFill({0, 0}, {300, 0}, GradientKind::linear, OmbrelColor::black,
                                  OmbrelColor::white, 1),
            (IRect{260, 4, 20, 4}));
  EXPECT_EQ(document.activeLayer().tiles()[0], nullptr);
  EXPECT_EQ(document.activeLayer().contentBounds(), (IRect{260, 4, 20, 4}));
  EXPECT_EQ(document.takeDirtyTiles(), std::vector<int>{1});
}

TEST(FillTest, ShapesRenderIntoTheirPaddedBox) {
  const Path square = Path::rect(RectF(10, 20, 8, 6));
  const OmbrelColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // Line width 3: padding 5 on every side.
  const auto both = OmbrelDocument::renderShape(square, red, blue, 3, false);
  ASSERT_TRUE(both);
  // The padding is the line width plus 2, so the box starts at 10 − 5 and 20 − 5 and measures 8 +
  // 10 by 6 + 10.
  EXPECT_EQ(both->rect, (IRect{5, 15, 18, 16}));
  EXPECT_EQ(both->buffer.pixel(9, 8), kRed);    // inside, canvas (14, 23)
  // The outline is centred on the edge and lies over the fill: a width of 3 at x = 10 covers 8.5
  // to 11.5 and thus the whole of pixel 10.
  EXPECT_EQ(both->buffer.pixel(5, 8), kBlue);   // on the outline, canvas (10, 23)
  EXPECT_EQ(both->buffer.pixel(0, 0), kClear);  // the padding
  const auto fillOnly = OmbrelDocument::renderShape(square, red, blue, 0, false);
  // At width 0 the padding is 2 and the blue passed in is not drawn, so the first column of the
  // square stays red.
  EXPECT_EQ(fillOnly->rect, (IRect{8, 18, 12, 10}));
  EXPECT_EQ(fillOnly->buffer.pixel(2, 5), kRed);  // canvas (10, 23)
  EXPECT_EQ(fillOnly->buffer.pixel(1, 5), kClear);
  const auto neither = OmbrelDocument::renderShape(square, std::nullopt, std::nullopt, 1, true);
  EXPECT_EQ(neither->rect, (IRect{7, 17, 14, 12}));
  // Equal to a new buffer of that size: with neither colour nothing is drawn, but the box is still
  // returned.
  EXPECT_EQ(neither->buffer.fingerprint(), RGBABuffer(14, 12).fingerprint());
}

TEST(FillTest, ShapesRefuseBadWidthsAndHugeBoxes) {
  const Path square = Path::rect(RectF(0, 0, 10, 10));
  EXPECT_FALSE(OmbrelDocument::renderShape(square, OmbrelColor::black, {}, NAN, true));
  EXPECT_FALSE(OmbrelDocument::renderShape(square, OmbrelColor::black, {}, INFINITY, true));
  EXPECT_FALSE(OmbrelDocument::renderShape(square, OmbrelColor::black, {}, 1e300, true));
  // A negative width shrinks the padding until no box is left.
  EXPECT_FALSE(OmbrelDocument::renderShape(square, OmbrelColor::black, {}, -20, true));
  // Width 1 pads by 3 on each side. 39,996 becomes 40,002 and is refused for its side, while
  // 39,990 below becomes 39,996 and passes that check. The second box then fails on its area,
  // about 1.2 billion pixels, and that refusal is an exception, not an empty result.
  EXPECT_FALSE(OmbrelDocument::renderShape(Path::rect(RectF(0, 0, 39'996, 5)), OmbrelColor::black,
                                           {}, 1, true));
  // Each side within bounds but more pixels than any canvas: refused before allocating.
  EXPECT_THROW(OmbrelDocument::renderShape(Path::rect(RectF(0, 0, 39'990, 30'000)),
                                           OmbrelColor::black, {}, 1, true),
               PixelSizeError);
}

}  // namespace
}  // namespace lumatel
