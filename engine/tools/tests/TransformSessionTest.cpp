/*
 * Exercises a session that cuts pixels out of a tiled raster, reshapes them and renders them back
 * onto what was left. Lifting splits a raster into floating pixels, a base with those pixels
 * removed and the original raster. A test then picks a mode, sets an affine, four corners or a 4 x
 * 4 net, and compares the new raster that render returns, pixel by pixel or by fingerprint. The
 * session holds a separate geometry for each mode, so the setters may be called in any mode and
 * setMode chooses which one is drawn. Rendering must leave the base as it was, since later renders
 * start from it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/TileSet.h"
#include "engine/tools/ReducedPicture.h"
#include "engine/tools/TransformSession.h"
#include "engine/tools/tests/ToolPictures.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kClear{0, 0, 0, 0};

// A raster of the canvas with the rectangle painted in one colour.
TileSet rasterWith(int width, int height, const IRect& rect, RGBA8 color) {
  // Starts as an empty canvas, and the loops below touch the rectangle alone. Its far edges are
  // exclusive: {40, 40, 20, 20} paints columns and rows 40 to 59.
  TileSet raster(TileGrid(width, height));
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) raster.setPixel(x, y, color);
  }
  return raster;
}

// The session of a 20 x 20 opaque red square at (40, 40) on a 100 x 100 canvas, lifted whole.
std::shared_ptr<TransformSession> redSquare() {
  const TileSet raster = rasterWith(100, 100, {40, 40, 20, 20}, kRed);
  // The bounds are dereferenced unchecked, which holds because the raster has painted pixels. The
  // null selection means that pixels are taken at full coverage, so the base is left empty.
  return TransformSession::lift(Uuid::random(), false, raster, *raster.contentBounds(), nullptr);
}

bool sameBytes(const TileSet& a, const TileSet& b) {
  // The grids are compared as well as the flattened pixels, since flattening drops the division
  // into tiles. Pixels are what counts here, not whether two rasters share tiles.
  return a.grid() == b.grid() && a.toBuffer().fingerprint() == b.toBuffer().fingerprint();
}

AffineTransform about(PointF centre, const AffineTransform& t) {
  // The receiver of concatenating acts first, so the centre goes to the origin, t is applied
  // there, and the centre goes back. Doubling about (40, 40) takes (60, 60) to (20, 20), then (40,
  // 40), then (80, 80).
  return AffineTransform::translation(-centre.x, -centre.y)
      .concatenating(t)
      .concatenating(AffineTransform::translation(centre.x, centre.y));
}

TEST(TransformSessionTest, LiftsEachPixelByItsCoverage) {
  struct Case {
    std::uint8_t coverage;
    RGBA8 pixel, floating, left;
  };
  // The floating share is channel x coverage / 255, rounded, and what is left is the pixel minus
  // that share, so the two add up to the pixel exactly. For 200 at coverage 128: 100.4 rounds to
  // 100 and leaves 100. At coverage 1: 0.78 rounds to 1 and leaves 199, while 100 gives 0.39, so
  // nothing is taken.
  const Case cases[] = {
      {0, {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}},
      {128, {255, 255, 255, 255}, {128, 128, 128, 128}, {127, 127, 127, 127}},
      {255, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {128, {200, 100, 50, 255}, {100, 50, 25, 128}, {100, 50, 25, 127}},
      {1, {200, 100, 50, 255}, {1, 0, 0, 1}, {199, 100, 50, 254}},
  };
  for (const Case& c : cases) {
    const std::string name =
        "coverage " + std::to_string(c.coverage) + " of " + std::to_string(c.pixel[0]);
    const TileSet layer = rasterWith(300, 10, {0, 0, 300, 10}, c.pixel);
    std::vector<std::uint8_t> mask = testing::rectangleMask(300, 10, 250, 2, 30, 5, c.coverage);
    // Two opposite corners fully selected, so that the bounds stay even for a coverage of 0.
    mask[2 * 300 + 250] = 255;
    mask[6 * 300 + 279] = 255;
    const SelectionPtr selection = Selection::fromMask(mask, 300, 10);
    auto session =
        TransformSession::lift(Uuid::random(), false, layer, selection->bounds(), selection);
    ASSERT_NE(session, nullptr) << name;
    EXPECT_EQ(session->source(), (IRect{250, 2, 30, 5})) << name;
    // Floating pixels are addressed from the corner of the source rectangle, the base from the
    // canvas: (3, 1) here is (253, 3) there. The pixel lies away from the two corners forced to
    // 255, so it has the coverage of the case.
    EXPECT_EQ(session->floating().pixel(3, 1), c.floating) << name;
    EXPECT_EQ(session->base().pixel(253, 3), c.left) << name;
    EXPECT_EQ(session->base().pixel(240, 3), c.pixel) << name << ": outside the selection";
    // The layer that shares the raster's tiles, unfrozen until the lift, keeps its pixels.
    EXPECT_EQ(layer.pixel(253, 3), c.pixel) << name;
    EXPECT_EQ(session->original().pixel(253, 3), c.pixel) << name;
  }
}

TEST(TransformSessionTest, AWholeLiftTakesTheSquareAndLeavesItsTilesAbsent) {
  const TileSet raster = rasterWith(600, 300, {0, 0, 600, 300}, kRed);
  auto session =
      TransformSession::lift(Uuid::random(), true, raster, *raster.contentBounds(), nullptr);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->editingMask());
  EXPECT_EQ(session->floating().fingerprint(),
            testing::picture(600, 300, [](int, int) { return kRed; }).fingerprint());
  EXPECT_TRUE(session->base().isEmpty());
  // A tile emptied by the lift must be dropped, not kept as a tile of clear pixels. The original
  // still holds its tile, frozen, because it may be shared with the layer.
  EXPECT_EQ(session->base().tile(0), nullptr);
  EXPECT_TRUE(session->base().tile(0) == nullptr && session->original().tile(0)->frozen());
  // A rectangle without width holds nothing to lift, so there is no session at all and callers
  // have to check for null.
  EXPECT_EQ(TransformSession::lift(Uuid::random(), false, raster, IRect{5, 5, 0, 3}, nullptr),
            nullptr);
}

TEST(TransformSessionTest, StartsAtTheSourceInEveryMode) {
  auto session = redSquare();
  const TransformSession::Corners square{PointF{40, 40}, PointF{60, 40}, PointF{60, 60},
                                         PointF{40, 60}};
  // No geometry is set here: switching the mode alone must show the source rectangle, with its
  // corners in the order top left, top right, bottom right, bottom left.
  for (TransformMode mode :
       {TransformMode::free, TransformMode::perspective, TransformMode::warp}) {
    session->setMode(mode);
    EXPECT_EQ(session->shownCorners(), square) << rawValue(mode);
    EXPECT_TRUE(session->isAtStart()) << rawValue(mode);
  }
  // The net at thirds, the multiplication done first: 40 + (20 x 1) / 3.
  EXPECT_EQ(session->warp()[1], (PointF{40 + 20.0 / 3, 40}));
  // The net is stored row by row, four points to a row, so index 9 is row 2, column 1. The
  // comparison is exact, which is why the order of the arithmetic matters.
  EXPECT_EQ(session->warp()[9], (PointF{40 + 20.0 / 3, 40 + 40.0 / 3}));
}

// A feathered disc lifted through a soft selection: every pixel is split between the floating
// pixels and the base, so putting them back by source-over would thin every edge.
TEST(TransformSessionTest, TheStartingGeometryRendersTheRasterAsItWas) {
  TileSet layer(TileGrid(80, 80));
  std::vector<std::uint8_t> mask(80 * 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      const double d = std::hypot(x + 0.5 - 40, y + 0.5 - 40);
      // Alpha fades from 255 at a distance of 19.8 to 0 at 30, and the selection below from 255 at
      // 12.25 to 0 at 25. The two ramps overlap, so some pixels are partly transparent and partly
      // selected: at a distance of 22, alpha is 200 and coverage 60. The colour stays at or below
      // alpha, as premultiplied pixels require.
      const auto a = static_cast<std::uint8_t>(std::clamp((30 - d) * 25, 0.0, 255.0));
      layer.setPixel(x, y, {a, static_cast<std::uint8_t>(a / 2), 0, a});
      mask[y * 80 + x] = static_cast<std::uint8_t>(std::clamp((25 - d) * 20, 0.0, 255.0));
    }
  }
  const SelectionPtr selection = Selection::fromMask(mask, 80, 80);
  auto session =
      TransformSession::lift(Uuid::random(), false, layer, selection->bounds(), selection);
  ASSERT_NE(session, nullptr);
  struct Case {
    TransformMode mode;
    std::function<void(TransformSession&)> nudge;
  };
  // Each nudge moves the geometry by less than a millionth of a pixel, as rounding during a drag
  // could. The session must still count that as the start, or the edges would change although
  // nothing visibly moved.
  const Case cases[] = {
      {TransformMode::free,
       [](TransformSession& s) {
         s.setAffine({1, 0, 0, 1, 3e-7, 0});
       }},
      {TransformMode::perspective,
       [](TransformSession& s) {
         TransformSession::Corners c = s.corners();
         c[2].y -= 1e-7;
         s.setCorners(c);
       }},
      {TransformMode::warp,
       [](TransformSession& s) {
         TransformSession::WarpNet net = s.warp();
         net[5].x += 5e-7;
         s.setWarp(net);
       }},
  };
  for (const Case& c : cases) {
    session->setMode(c.mode);
    session->reset();
    // Equality is exact because compositing could not pass it. An opaque white pixel split into
    // 128 floating and 127 left would come back by source-over as 128 + 127 x 127 / 255 = 191, not
    // 255.
    EXPECT_TRUE(sameBytes(session->render(), layer)) << rawValue(c.mode);
    c.nudge(*session);
    EXPECT_TRUE(session->isAtStart()) << rawValue(c.mode);
    EXPECT_TRUE(sameBytes(session->render(), layer)) << rawValue(c.mode) << " nudged";
  }
  // Away from the start the feathered edge is thinner than it was, as source-over makes it.
  session->setMode(TransformMode::free);
  session->setAffine(AffineTransform::translation(1, 0));
  EXPECT_FALSE(session->isAtStart());
  EXPECT_FALSE(sameBytes(session->render(), layer));
}

TEST(TransformSessionTest, ATranslationMovesThePixelsAndUncoversTheBase) {
  auto session = redSquare();
  session->setAffine(AffineTransform::translation(10, 0));
  const TileSet out = session->render();
  for (int y = 38; y < 62; ++y) {
    for (int x = 36; x < 74; ++x) {
      // The square moves from columns 40 to 59 to columns 50 to 69. Columns 40 to 49 must turn
      // clear, because the base has a hole there. A move by whole pixels has to reproduce colours
      // exactly, without blended edges.
      const bool red = x >= 50 && x < 70 && y >= 40 && y < 60;
      ASSERT_EQ(out.pixel(x, y), red ? kRed : kClear) << x << "," << y;
    }
  }
  EXPECT_TRUE(session->base().pixel(45, 45) == kClear);
}

TEST(TransformSessionTest, ScalesAndTurnsInFreeMode) {
  auto session = redSquare();
  // Scaling about the square's own top left corner keeps (40, 40) in place and doubles the side
  // from 20 to 40. One pixel of slack allows for antialiased edges.
  session->setAffine(about({40, 40}, AffineTransform::scale(2, 2)));
  const IRect scaled = *session->render().contentBounds();
  EXPECT_LE(std::abs(scaled.x - 40), 1);
  EXPECT_LE(std::abs(scaled.y - 40), 1);
  EXPECT_LE(std::abs(scaled.w - 40), 1);
  EXPECT_LE(std::abs(scaled.h - 40), 1);

  // setAffine replaces the earlier scale and does not add to it, so this turns the original
  // square. Its width becomes the diagonal, 20 x 1.414 = 28.3, which the limits below surround
  // with room for antialiasing.
  session->setAffine(about({50, 50}, AffineTransform::rotation(M_PI / 4)));
  const IRect turned = *session->render().contentBounds();
  EXPECT_GE(turned.w, 27);
  EXPECT_LE(turned.w, 31);
  // Clockwise as the picture is seen: the top-left corner turns up to the top.
  EXPECT_NEAR(session->shownCorners()[0].x, 50, 1e-12);
  // The corner (40, 40) is (-10, -10) from the centre. Turned by 45 degrees with y pointing down,
  // that offset becomes (0, -14.14), so the corner lands at (50, 35.86).
  EXPECT_NEAR(session->shownCorners()[0].y, 50 - 10 * std::sqrt(2.0), 1e-12);
}

// Meshes moved by whole pixels: the triangles' seams must not show inside the square.
TEST(TransformSessionTest, MeshModesKeepTheSquareSolid) {
  for (TransformMode mode : {TransformMode::perspective, TransformMode::warp}) {
    auto session = redSquare();
    session->setMode(mode);
    // Corners and net are both moved in both passes, and the mode decides which of them is drawn.
    // The same expectations therefore serve either mesh.
    TransformSession::Corners corners = session->corners();
    for (PointF& p : corners) p.x += 3;
    session->setCorners(corners);
    TransformSession::WarpNet net = session->warp();
    for (PointF& p : net) p.x += 3;
    session->setWarp(net);
    const TileSet out = session->render();
    // The moved square covers columns 43 to 62 and rows 40 to 59. The loops stay two pixels inside
    // it, so a low value points to a seam and not to an edge.
    for (int y = 42; y < 58; ++y) {
      for (int x = 45; x < 61; ++x) {
        ASSERT_GT(out.pixel(x, y)[0], 240) << rawValue(mode) << " " << x << "," << y;
      }
    }
    EXPECT_EQ(out.pixel(41, 50), kClear) << rawValue(mode);
    EXPECT_EQ(out.pixel(65, 50), kClear) << rawValue(mode);
  }
}

TEST(TransformSessionTest, LatticesFollowTheMode) {
  auto session = redSquare();
  session->setAffine(AffineTransform::translation(5, -2));
  // Asking for n cells a side gives n + 1 points a side, indexed by row and then column. Point
  // [1][2] is the middle of the right edge: (60, 50) moved by (5, -2) is (65, 48).
  TransformSession::Lattice lattice = session->lattice(2);
  ASSERT_EQ(lattice.size(), 3u);
  EXPECT_EQ(lattice[1][2], (PointF{65, 48}));

  session->setMode(TransformMode::perspective);
  session->setCorners({PointF{0, 0}, PointF{40, 0}, PointF{30, 20}, PointF{10, 20}});
  lattice = session->lattice(16);
  ASSERT_EQ(lattice.size(), 17u);
  ASSERT_EQ(lattice[16].size(), 17u);
  EXPECT_EQ(lattice[0][0], (PointF{0, 0}));
  EXPECT_EQ(lattice[0][16], (PointF{40, 0}));
  EXPECT_EQ(lattice[16][16], (PointF{30, 20}));
  EXPECT_EQ(lattice[16][0], (PointF{10, 20}));

  session->setMode(TransformMode::warp);
  session->reset();
  lattice = session->lattice(24);
  // Row 12 and column 6 of 24 are half way down and a quarter across: 40 + 20 x 0.25 = 45 and 40 +
  // 20 x 0.5 = 50.
  EXPECT_NEAR(lattice[12][6].x, 45, 1e-12);
  EXPECT_NEAR(lattice[12][6].y, 50, 1e-12);
  // Zero cells must give an empty lattice, not a division by zero.
  EXPECT_TRUE(session->lattice(0).empty());
}

TEST(TransformSessionTest, RendersDependOnlyOnTheGeometryAtThatRender) {
  auto session = redSquare();
  session->setMode(TransformMode::warp);
  TransformSession::WarpNet bent = session->warp();
  bent[5] = {30, 30};
  bent[15] = {75, 70};
  session->setWarp(bent);
  const std::uint64_t first = session->render().toBuffer().fingerprint();
  EXPECT_EQ(session->render().toBuffer().fingerprint(), first) << "again";
  // Leaving warp mode and coming back must restore the bent net untouched. A cached mesh or
  // picture from the other mode would show up as a different fingerprint.
  session->setMode(TransformMode::free);
  session->setAffine(about({50, 50}, AffineTransform::rotation(0.3)));
  const std::uint64_t turned = session->render().toBuffer().fingerprint();
  session->setMode(TransformMode::warp);
  EXPECT_EQ(session->render().toBuffer().fingerprint(), first);
  // A fresh session supplies the expected base, which reveals any render that drew into the shared
  // base.
  EXPECT_TRUE(sameBytes(session->base(), redSquare()->base()));
  session->setMode(TransformMode::free);
  EXPECT_EQ(session->render().toBuffer().fingerprint(), turned);
  {
    ConcurrencyLimit one(1);
    EXPECT_EQ(session->render().toBuffer().fingerprint(), turned) << "on one thread";
    session->setMode(TransformMode::warp);
    EXPECT_EQ(session->render().toBuffer().fingerprint(), first) << "on one thread";
  }
}

// A picture across six tiles, each rendered on its own: the bytes must not depend on how many
// threads share the tiles.
TEST(TransformSessionTest, RendersDoNotDependOnTheThreadCount) {
  TileSet layer(TileGrid(600, 400));
  layer.write(testing::picture(300, 300,
                               [](int x, int y) {
                                 // The casts wrap at 256 and the third channel mixes both
                                 // coordinates, so a misplaced or swapped tile would change the
                                 // fingerprint.
                                 return RGBA8{static_cast<std::uint8_t>(x),
                                              static_cast<std::uint8_t>(y),
                                              static_cast<std::uint8_t>(x ^ y), 255};
                               }),
              {150, 50, 300, 300});
  auto session =
      TransformSession::lift(Uuid::random(), false, layer, *layer.contentBounds(), nullptr);
  TransformSession::WarpNet net = session->warp();
  net[5] = {170, 40};
  net[10].y += 60;
  net[15] = {560, 390};
  // All three geometries are set before the loop, which then only switches modes. Each shape
  // spreads well past the source, so drawing crosses tile borders.
  session->setWarp(net);
  session->setCorners({PointF{100, 20}, PointF{500, 60}, PointF{470, 380}, PointF{160, 330}});
  session->setAffine(about({300, 200}, AffineTransform::rotation(0.4)));
  for (TransformMode mode :
       {TransformMode::free, TransformMode::perspective, TransformMode::warp}) {
    session->setMode(mode);
    // The reference comes from the default concurrency, and each limit below holds until the end
    // of its loop pass.
    const std::uint64_t all = session->render().toBuffer().fingerprint();
    for (std::size_t threads : {1, 2, 5}) {
      ConcurrencyLimit limit(threads);
      EXPECT_EQ(session->render().toBuffer().fingerprint(), all)
          << rawValue(mode) << " " << threads;
    }
  }
}

TEST(TransformSessionTest, TheCornerOfTheNetPinsTheDrawnCorner) {
  auto session = redSquare();
  session->setMode(TransformMode::warp);
  TransformSession::WarpNet net = session->warp();
  net[15] = {80, 90};
  session->setWarp(net);
  EXPECT_EQ(session->shownCorners()[2], (PointF{80, 90}));
  // The drawn corner ends at (80, 90): at most a trace of antialiasing in the pixel beyond.
  const TileSet out = session->render();
  const IRect bounds = *out.contentBounds();
  // The far edges of bounds are exclusive: 80 means that column 79 is the last one touched, and 81
  // allows one more column of antialiasing.
  EXPECT_GE(bounds.maxX(), 80);
  EXPECT_LE(bounds.maxX(), 81);
  EXPECT_GE(bounds.maxY(), 90);
  EXPECT_LE(bounds.maxY(), 91);
  EXPECT_LT(out.alpha(80, 90), 32);
  // The lattice gives a point 8 tenths along both directions of the warped shape, which spares
  // working out by hand a position that is surely inside it.
  const PointF inside = session->lattice(10)[8][8];
  EXPECT_GE(out.alpha(static_cast<int>(inside.x), static_cast<int>(inside.y)), 240);
}

// A drawn pixel of alpha 128 and colour 0 over opaque white, and an opaque one.
// Columns of one white and three black pixels, drawn at a quarter of their size, average to a
// quarter grey; samples alone would land on black or white.
TEST(TransformSessionTest, ShrinkingAveragesThePixelsItCovers) {
  const TileSet layer = [] {
    TileSet set(TileGrid(256, 64));
    set.write(testing::picture(256, 64,
                               [](int x, int) {
                                 const std::uint8_t v = x % 4 == 0 ? 255 : 0;
                                 return RGBA8{v, v, v, 255};
                               }),
              {0, 0, 256, 64});
    return set;
  }();
  auto session = TransformSession::lift(Uuid::random(), false, layer, {0, 0, 256, 64}, nullptr);
  for (const double turn : {0.0, 0.3}) {
    // Scale, turn and move apply in that order. Without a turn, the picture's middle (128, 32)
    // goes to (32, 8) and then to (132, 18).
    session->setAffine(AffineTransform::scale(0.25, 0.25)
                           .concatenating(AffineTransform::rotation(turn))
                           .concatenating(AffineTransform::translation(100, 10)));
    const TileSet out = session->render();
    const PointF middle = session->affine().apply({128, 32});
    // The shrunken picture measures 64 x 16, so this window of 21 x 5 pixels around the middle
    // stays clear of its edges even when turned.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -10; dx <= 10; ++dx) {
        const RGBA8 p = out.pixel(static_cast<int>(middle.x) + dx, static_cast<int>(middle.y) + dy);
        ASSERT_EQ(p[3], 255) << turn << " " << dx << "," << dy;
        // One white in four gives 255 / 4, about 64. Drawing by plain samples would give values
        // near 0 or 255, far outside the tolerance of 12.
        EXPECT_NEAR(p[0], 64, 12) << turn << " " << dx << "," << dy;
      }
    }
  }
}

TEST(TransformSessionTest, HalvingAveragesBlocksAndOddEdges) {
  const RGBABuffer picture = testing::picture(3, 3, [](int x, int y) {
    return RGBA8{static_cast<std::uint8_t>(10 * (x + 3 * y)), 0, 0, 255};
  });
  const RGBABuffer half = halved(picture);
  // Odd sizes round up, so 3 becomes 2. Blocks at the far edges average just the pixels they have;
  // the last one is the single pixel 10 x (2 + 3 x 2) = 80.
  ASSERT_EQ(half.width(), 2);
  ASSERT_EQ(half.height(), 2);
  EXPECT_EQ(half.pixel(0, 0), (RGBA8{20, 0, 0, 255}));  // (0 + 10 + 30 + 40) / 4
  EXPECT_EQ(half.pixel(1, 0), (RGBA8{35, 0, 0, 255}));  // (20 + 50) / 2
  EXPECT_EQ(half.pixel(0, 1), (RGBA8{65, 0, 0, 255}));  // (60 + 70) / 2
  EXPECT_EQ(half.pixel(1, 1), (RGBA8{80, 0, 0, 255}));
}

TEST(TransformSessionTest, CompositesSourceOverWithRounding) {
  RGBABuffer floating = testing::picture(2, 1, [](int x, int) {
    return x == 0 ? RGBA8{0, 0, 0, 128} : RGBA8{10, 20, 30, 255};
  });
  // The image has to be made before the buffer is moved into the session below.
  std::optional<Image> image = floating.makeCGImage();
  const TileSet white = rasterWith(40, 10, {0, 0, 40, 10}, {255, 255, 255, 255});
  // The session is built directly, since a lift would cut a hole in the base. White serves as both
  // base and original, so the floating pixels land on an opaque ground.
  TransformSession session(Uuid::random(), false, IRect{0, 0, 2, 1},
                           std::make_shared<const RGBABuffer>(std::move(floating)),
                           std::move(image), white, white);
  session.setAffine(AffineTransform::translation(20, 4));
  const TileSet out = session.render();
  // Black at alpha 128 lets 255 - 128 = 127 of the white through, and alpha adds up to 128 + 127 =
  // 255.
  EXPECT_EQ(out.pixel(20, 4), (RGBA8{127, 127, 127, 255}));
  EXPECT_EQ(out.pixel(21, 4), (RGBA8{10, 20, 30, 255}));
  EXPECT_EQ(out.pixel(22, 4), (RGBA8{255, 255, 255, 255}));
}

TEST(TransformSessionTest, OffCanvasAndOnePixelSources) {
  auto session = redSquare();
  session->setAffine(AffineTransform::translation(500, 0));
  // The square lies wholly past the right edge of the canvas, so what remains is the base with its
  // hole.
  EXPECT_TRUE(sameBytes(session->render(), session->base()));

  const TileSet dot = rasterWith(50, 50, {0, 0, 1, 1}, kRed);
  auto one = TransformSession::lift(Uuid::random(), false, dot, {0, 0, 1, 1}, nullptr);
  // The pixel now spans 0.5 to 1.5, so columns 0 and 1 each get about half of its alpha. The sum
  // shows that resampling loses nothing at the canvas edge.
  one->setAffine(AffineTransform::translation(0.5, 0));
  const TileSet out = one->render();
  // Half of the pixel on each side of its new position; the margin stays on the canvas.
  EXPECT_NEAR(out.pixel(0, 0)[3] + out.pixel(1, 0)[3], 255, 2);
  EXPECT_GT(out.pixel(1, 0)[3], 100);
  EXPECT_EQ(*out.contentBounds(), (IRect{0, 0, 2, 1}));
}

TEST(TransformSessionTest, WithoutAFloatingImageTheRasterStaysAsItWas) {
  const TileSet layer = rasterWith(40, 40, {5, 5, 10, 10}, kRed);
  // The base is empty and the original is the layer. With no image to draw, render must return the
  // original even though the geometry has moved; returning the base would erase the square.
  TransformSession session(Uuid::random(), false, IRect{5, 5, 10, 10},
                           std::make_shared<const RGBABuffer>(10, 10), std::nullopt,
                           TileSet(layer.grid()), layer);
  session.setAffine(AffineTransform::translation(7, 0));
  EXPECT_TRUE(sameBytes(session.render(), layer));
}

// Folded quadrilaterals make w vanish inside the square; points that are not finite or lie
// far away must neither hang the render nor reach the drawing.
TEST(TransformSessionTest, FoldedAndRunawayGeometryRendersWithinTheCanvas) {
  struct Case {
    std::string name;
    TransformMode mode;
    std::function<void(TransformSession&)> set;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"bow tie", TransformMode::perspective,
       [](TransformSession& s) {
         // The second and third corners are swapped, so two sides cross. The weight works out as w
         // = 1 - 2u, which is zero along the middle of the square.
         s.setCorners({PointF{40, 40}, PointF{60, 60}, PointF{60, 40}, PointF{40, 60}});
       }},
      {"fold through a point", TransformMode::perspective,
       [](TransformSession& s) {
         // The third corner is pulled back almost to the first, which makes the shape concave.
         // Here w = 1 - 1.056u - 1.056v, which is 1 at the first corner and -1.11 at the third, so
         // it passes zero between them.
         s.setCorners({PointF{40, 40}, PointF{60, 40}, PointF{41, 41}, PointF{40, 60}});
       }},
      {"corner at infinity", TransformMode::perspective,
       [](TransformSession& s) {
         s.setCorners({PointF{40, 40}, PointF{1e300, 40}, PointF{60, 60}, PointF{40, 60}});
       }},
      {"net point not a number", TransformMode::warp,
       [nan](TransformSession& s) {
         TransformSession::WarpNet net = s.warp();
         net[15] = {nan, 60};
         s.setWarp(net);
       }},
      {"net point far away", TransformMode::warp,
       [](TransformSession& s) {
         TransformSession::WarpNet net = s.warp();
         net[5] = {-1e12, 3e12};
         s.setWarp(net);
       }},
      {"affine not a number", TransformMode::free,
       [nan](TransformSession& s) {
         s.setAffine({nan, 0, 0, 1, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    auto session = redSquare();
    session->setMode(c.mode);
    c.set(*session);
    const TileSet out = session->render();
    // What a folded shape looks like is left open. The render has to finish, return a raster on
    // the same grid and leave the base empty.
    EXPECT_EQ(out.grid(), session->base().grid()) << c.name;
    EXPECT_TRUE(session->base().isEmpty()) << c.name << ": the base is not written";
  }
}

}  // namespace
}  // namespace lumatel
