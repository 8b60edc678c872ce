/*
 * Checks how VectorRender turns shape specs into a path and into tiles. boxed supplies a plain
 * opaque red shape; a test changes what it needs, then compares the path's bounding box, single
 * pixels, content bounds or the list of present tiles with values derived from the geometry. Tiles
 * exist only where something visible was drawn, so presentTiles is also the test for shapes that
 * draw nothing. The last tests cover the shared drawing entry drawIntoGrid and compare a run
 * limited to one thread with an unlimited one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/document/VectorRender.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

struct Pixel {
  int x, y;
};

// Indices come out ascending and row by row, so a result can be compared directly with a written
// list.
std::vector<int> presentTiles(const TileSet& tiles) {
  std::vector<int> present;
  for (int i = 0; i < tiles.grid().count(); ++i) {
    if (tiles.tile(i)) present.push_back(i);
  }
  return present;
}

// The default box spans x 50 to 170 and y 60 to 140, with its centre at (110, 100); most expected
// positions below are worked out from that. The stroke keeps the spec's own setting, which is off,
// so a fully covered pixel is exactly (255, 0, 0, 255).
ShapeSpec boxed(ShapeKind kind, double x = 50, double y = 60, double w = 120, double h = 80) {
  ShapeSpec spec(kind);
  spec.x = x;
  spec.y = y;
  spec.w = w;
  spec.h = h;
  spec.fillColor = RGBA(1, 0, 0, 1);
  return spec;
}

// A hundredth of a pixel leaves room for rounding in the trigonometry, such as 60 x cos 30 =
// 51.96, but not for a misplaced corner.
void expectNear(const RectF& actual, const RectF& expected, const std::string& name) {
  EXPECT_NEAR(actual.minX(), expected.minX(), 0.01) << name;
  EXPECT_NEAR(actual.minY(), expected.minY(), 0.01) << name;
  EXPECT_NEAR(actual.width(), expected.width(), 0.01) << name;
  EXPECT_NEAR(actual.height(), expected.height(), 0.01) << name;
}

// The path and the raster are checked from the same spec: the bounding box catches wrong corners,
// and the probes catch a wrong outline within a correct box.
TEST(VectorShapeTest, OutlinesOfEveryKind) {
  const TileGrid grid(300, 300);
  // Starts from the opposite corner: 170 - 120 = 50 and 140 - 80 = 60, so this is the default box
  // again.
  ShapeSpec negative = boxed(ShapeKind::rectangle, 170, 140, -120, -80);
  // With radius 25 the top-left arc is centred on (75, 85). The nearest corner of pixel (56, 66)
  // is (57, 67), 25.5 away and so just outside, while all of (60, 70) is within 21.3.
  ShapeSpec rounded = boxed(ShapeKind::roundedRectangle, 50, 60, 100, 50);
  rounded.cornerRadius = 1000;  // bounded to 25, half the shorter side
  ShapeSpec triangle = boxed(ShapeKind::polygon);
  // Raised to 3. The corners lie on the ellipse within the box: the tip at (110, 60) and the other
  // two at y = 100 + 40 x 0.5 = 120, so the bounds are 60 high and not 80.
  triangle.sides = 1;
  ShapeSpec many = boxed(ShapeKind::polygon);
  // Lowered to 64. As that is a multiple of 4, corners fall on the top, bottom, left and right of
  // the ellipse and the bounds fill the whole box.
  many.sides = 500;
  ShapeSpec turned = boxed(ShapeKind::arrow);
  // A turn about the centre (110, 100) swaps the extents: 120 x 80 becomes 80 x 120, from (70, 40)
  // to (150, 160).
  turned.rotation = 90;
  const double c30 = std::cos(M_PI / 6);
  struct Case {
    std::string name;
    ShapeSpec spec;
    RectF bounds;
    std::vector<Pixel> inside, outside;
  };
  // The star's inner corner on the right is at 110 + 0.45 x 60 = 137, between two tips, so (130,
  // 100) is covered and (145, 100) is not, although both are in the bounds. The arrow's head takes
  // the full height at x = 130, while its shaft at x = 55 leaves rows 70 and 130 empty.
  const Case cases[] = {
      {"rectangle with negative w and h",
       negative,
       RectF(50, 60, 120, 80),
       {{50, 60}, {169, 139}},
       {{49, 100}, {170, 100}, {100, 59}, {100, 140}}},
      {"rounded rectangle, radius bounded",
       rounded,
       RectF(50, 60, 100, 50),
       {{60, 70}, {100, 60}, {51, 84}},
       {{56, 66}, {51, 61}}},
      {"ellipse",
       boxed(ShapeKind::ellipse),
       RectF(50, 60, 120, 80),
       {{110, 100}, {53, 100}, {110, 61}},
       {{52, 62}, {167, 137}}},
      {"polygon of 1 side: a triangle",
       triangle,
       RectF(110 - 60 * c30, 60, 120 * c30, 60),
       {{110, 62}, {110, 110}},
       {{60, 70}, {110, 125}}},
      {"polygon of 500 sides: 64 corners",
       many,
       RectF(50, 60, 120, 80),
       {{110, 61}, {51, 100}},
       {{52, 62}}},
      {"star: 12 points, first tip up, inner corners at 0.45",
       boxed(ShapeKind::star),
       RectF(110 - 60 * c30, 60, 120 * c30, 80),
       {{110, 62}, {130, 100}, {110, 100}},
       {{145, 100}, {75, 100}, {140, 70}}},
      {"arrow to the right",
       boxed(ShapeKind::arrow),
       RectF(50, 60, 120, 80),
       {{55, 100}, {130, 65}, {165, 100}},
       {{55, 70}, {55, 130}, {168, 65}}},
      {"arrow turned 90 degrees clockwise points down",
       turned,
       RectF(70, 40, 80, 120),
       {{110, 155}, {100, 45}},
       {{110, 35}, {80, 45}}},
  };
  for (const Case& c : cases) {
    expectNear(VectorRender::path(c.spec).boundingBox(), c.bounds, c.name);
    const TileSet raster = VectorRender::shape(c.spec, grid);
    // Exact opaque red means full coverage, so inside probes must keep clear of antialiased edges.
    for (const Pixel& p : c.inside) {
      EXPECT_EQ(raster.pixel(p.x, p.y), (RGBA8{255, 0, 0, 255}))
          << c.name << " inside at " << p.x << "," << p.y;
    }
    // Alpha 0 means no coverage whatever, so outside probes need the same distance from the
    // outline.
    for (const Pixel& p : c.outside) {
      EXPECT_EQ(raster.alpha(p.x, p.y), 0) << c.name << " outside at " << p.x << "," << p.y;
    }
  }
  // The negative box covers exactly what the positive one does.
  EXPECT_EQ(VectorRender::shape(negative, grid).fingerprint(),
            VectorRender::shape(boxed(ShapeKind::rectangle), grid).fingerprint());
}

// For a line, w and h are a signed direction and not a box to be normalised, and the stroke width
// is drawn even when the stroke is off.
TEST(VectorShapeTest, LinesAreStrokesInTheirOwnDirection) {
  const TileGrid grid(300, 300);
  ShapeSpec line = boxed(ShapeKind::line, 10, 10, 100, 0);
  line.strokeWidth = 4;
  // Turns off only the stroke colour: the line is still drawn 4 wide, but in the fill colour.
  line.strokeEnabled = false;
  line.fillColor = RGBA(0, 1, 0, 1);
  // The height is 0 because the path is the bare centre line; the width comes in only when it is
  // rasterised.
  expectNear(VectorRender::path(line).boundingBox(), RectF(10, 10, 100, 0), "line");
  const TileSet bar = VectorRender::shape(line, grid);
  // Round ends reach from x = 8 to x = 112, the bar from y = 8 to 12, in the fill colour.
  EXPECT_EQ(bar.contentBounds(), (IRect{8, 8, 104, 4}));
  EXPECT_EQ(bar.pixel(60, 9), (RGBA8{0, 255, 0, 255}));
  // With its stroke on, the stroke colour; a line is never filled.
  line.strokeEnabled = true;
  line.strokeColor = RGBA(0, 0, 1, 1);
  EXPECT_EQ(VectorRender::shape(line, grid).pixel(60, 9), (RGBA8{0, 0, 255, 255}));
  // Drawn backwards it covers the same pixels; a diagonal keeps its direction.
  ShapeSpec back = boxed(ShapeKind::line, 110, 10, -100, 0);
  back.strokeWidth = 4;
  EXPECT_EQ(VectorRender::shape(back, grid).contentBounds(), (IRect{8, 8, 104, 4}));
  // Runs from (10, 110) up to (110, 10). Pixel (20, 99) has its centre at (20.5, 99.5), exactly on
  // that line. Taking the absolute height would draw the falling diagonal, on which (20, 20) lies.
  ShapeSpec rising = boxed(ShapeKind::line, 10, 110, 100, -100);
  rising.strokeWidth = 2;
  const TileSet diagonal = VectorRender::shape(rising, grid);
  EXPECT_GT(diagonal.alpha(20, 99), 200);  // on the way up to the right
  EXPECT_EQ(diagonal.alpha(20, 20), 0);    // the other diagonal of the box stays empty
}

TEST(VectorShapeTest, FillAndStrokeColoursArePremultiplied) {
  const TileGrid grid(200, 200);
  ShapeSpec spec = boxed(ShapeKind::rectangle, 20, 20, 100, 100);
  // Stored multiplied by alpha: 0.2 x 0.5 x 255 = 25.5, 0.4 gives 51, and 1 gives 127.5. The
  // tolerance of 1 below accepts either rounding of the halves.
  spec.fillColor = RGBA(0.2, 0.4, 1, 0.5);
  spec.strokeEnabled = true;
  spec.strokeColor = RGBA(1, 1, 1, 1);
  // Three pixels on each side of the top edge at y = 20, so rows 17 to 22. Row 18 lies outside the
  // box, row 21 hides the fill beneath it and row 16 is untouched.
  spec.strokeWidth = 6;
  const TileSet raster = VectorRender::shape(spec, grid);
  const RGBA8 inside = raster.pixel(70, 70);
  EXPECT_NEAR(inside[0], 26, 1);
  EXPECT_NEAR(inside[1], 51, 1);
  EXPECT_NEAR(inside[2], 128, 1);
  EXPECT_NEAR(inside[3], 128, 1);
  // The stroke is centred on the outline and drawn over the fill.
  EXPECT_EQ(raster.pixel(70, 18), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(raster.pixel(70, 21), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(raster.alpha(70, 16), 0);
  // Scans the whole canvas so that partly covered edge pixels are included, where stroke, fill and
  // background blend.
  for (std::int64_t y = 0; y < 200; ++y) {
    for (std::int64_t x = 0; x < 200; ++x) {
      const RGBA8 p = raster.pixel(x, y);
      ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << x << "," << y;
    }
  }
}

TEST(VectorShapeTest, OnlyTilesTheShapeReachesAndLeavesVisible) {
  const TileGrid grid(600, 600);   // 3 x 3 tiles, the last ones cut to 88 pixels
  const TileGrid whole(768, 768);  // 3 x 3 whole tiles
  // Partly beyond the right edge: the tiles of its first tile row, the pixels cut at x = 600.
  const TileSet beyond = VectorRender::shape(boxed(ShapeKind::rectangle, 500, 10, 300, 50), grid);
  // x = 500 is in tile column 1 (256 to 511) and the canvas ends in column 2; rows 10 to 59 stay
  // in tile row 0.
  EXPECT_EQ(presentTiles(beyond), (std::vector<int>{1, 2}));
  EXPECT_EQ(beyond.contentBounds(), (IRect{500, 10, 100, 50}));
  EXPECT_TRUE(
      presentTiles(VectorRender::shape(boxed(ShapeKind::rectangle, 601, 10), grid)).empty());
  // The ellipse ends at -300 + 299 = -1, one pixel short of the canvas.
  EXPECT_TRUE(
      presentTiles(VectorRender::shape(boxed(ShapeKind::ellipse, -300, 0, 299, 40), grid)).empty());
  // A stroked ring: the tile inside it is left transparent and stays absent.
  ShapeSpec ring = boxed(ShapeKind::ellipse, 10, 10, 748, 748);
  // Without the fill, only a 4-pixel band at about 374 from the centre (384, 384) is drawn. The
  // middle tile's corners are just 181 from that centre, so it stays blank even though the ring's
  // bounding box covers it.
  ring.fillEnabled = false;
  ring.strokeEnabled = true;
  ring.strokeWidth = 4;
  const std::vector<int> tiles = presentTiles(VectorRender::shape(ring, whole));
  EXPECT_EQ(tiles, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8}));
}

// Separates two ways of drawing nothing: the geometry itself is unusable, so the path is empty, or
// the path is fine and only its painting yields nothing.
TEST(VectorShapeTest, ShapesThatDrawNothingHaveNoTiles) {
  const TileGrid grid(300, 300);
  const double nan = std::nan(""), inf = INFINITY;
  // Takes the spec by value, so the change works on a copy and the result can stand directly in
  // the table.
  const auto with = [](ShapeSpec spec, auto change) {
    change(spec);
    return spec;
  };
  struct Case {
    const char* name;
    ShapeSpec spec;
    // False where only the fill or the stroke width is at fault, since the path does not depend on
    // either.
    bool emptyPath;
  };
  // Finite input can be refused too. With x = w = 1.7e308 the right edge overflows a double to
  // infinity; 1e300 stays finite but still gives an empty path.
  const Case cases[] = {
      {"fill and stroke off",
       with(boxed(ShapeKind::ellipse), [](ShapeSpec& s) { s.fillEnabled = false; }), false},
      {"line of width 0", with(boxed(ShapeKind::line), [](ShapeSpec& s) { s.strokeWidth = 0; }),
       false},
      {"line of negative width",
       with(boxed(ShapeKind::line), [](ShapeSpec& s) { s.strokeWidth = -4; }), false},
      {"stroke width not a number",
       with(boxed(ShapeKind::line), [&](ShapeSpec& s) { s.strokeWidth = nan; }), false},
      {"x not a number", with(boxed(ShapeKind::star), [&](ShapeSpec& s) { s.x = nan; }), true},
      {"infinite height", with(boxed(ShapeKind::rectangle), [&](ShapeSpec& s) { s.h = inf; }),
       true},
      {"rotation not a number",
       with(boxed(ShapeKind::arrow), [&](ShapeSpec& s) { s.rotation = nan; }), true},
      {"infinite rotation",
       with(boxed(ShapeKind::polygon), [&](ShapeSpec& s) { s.rotation = -inf; }), true},
      {"box beyond the largest numbers",
       with(boxed(ShapeKind::rectangle), [](ShapeSpec& s) { s.x = s.w = 1.7e308; }), true},
      {"far beyond the canvas", with(boxed(ShapeKind::ellipse), [](ShapeSpec& s) { s.x = 1e300; }),
       true},
      {"a box of 1e300 around the canvas",
       with(boxed(ShapeKind::rectangle),
            [](ShapeSpec& s) {
              // This box runs from -1e300 to 2e300 and would contain the canvas, yet it is dropped
              // for its size and not clipped to the canvas.
              s.x = s.y = -1e300;
              s.w = s.h = 3e300;
            }),
       true},
      {"a stroke of 1e300",
       with(boxed(ShapeKind::line), [](ShapeSpec& s) { s.strokeWidth = 1e300; }), false},
      {"infinite stroke", with(boxed(ShapeKind::line), [&](ShapeSpec& s) { s.strokeWidth = inf; }),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VectorRender::path(c.spec).isEmpty(), c.emptyPath) << c.name;
    EXPECT_TRUE(presentTiles(VectorRender::shape(c.spec, grid)).empty()) << c.name;
  }
}

// The counterpart of the test above: values in the millions are far beyond the canvas but must
// still be drawn.
TEST(VectorShapeTest, LargeValuesWithinReachAreDrawn) {
  const TileGrid grid(300, 300);
  // A box far larger than the canvas covers all of it, and so does a wide stroke of a dot.
  const TileSet covering =
      VectorRender::shape(boxed(ShapeKind::rectangle, -4e6, -4e6, 8e6, 8e6), grid);
  ShapeSpec thick = boxed(ShapeKind::line, 10, 10, 5, 5);
  // Reaches 2e6 around a line of about 7 pixels, so both opposite corners of the canvas are
  // covered, in the fill colour as the stroke is off.
  thick.strokeWidth = 4e6;
  for (const TileSet& raster : {covering, VectorRender::shape(thick, grid)}) {
    EXPECT_EQ(raster.pixel(0, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(raster.pixel(299, 299), (RGBA8{255, 0, 0, 255}));
  }
  // Any number of sides draws 3 to 64 corners.
  ShapeSpec many = boxed(ShapeKind::star);
  // Raised to 3 like other low values. Negating or doubling INT_MIN overflows an int, so the bound
  // has to come before any such arithmetic.
  many.sides = INT_MIN;
  ShapeSpec triangle = boxed(ShapeKind::star);
  triangle.sides = 3;
  EXPECT_EQ(VectorRender::shape(many, grid).fingerprint(),
            VectorRender::shape(triangle, grid).fingerprint());
}

// The callback draws in canvas coordinates, whichever tile the pixels end up in, and what it draws
// outside the region grown by 2 pixels is cut off.
TEST(VectorShapeTest, DrawingIntoTheGridUsesCanvasCoordinatesInTheGrownRegion) {
  const TileGrid grid(600, 300);
  const auto dot = [](BitmapContext& c) {
    // Checked inside the callback because the context's settings can be seen only while it is
    // drawing.
    EXPECT_TRUE(c.shouldAntialias());
    EXPECT_FALSE(c.allowsFontSmoothing());
    c.setFillColor(Color{ColorSpace::sRGB, 1, 1, 1, 1});
    c.addPath(Path::rect(RectF(300, 5, 1, 1)));
    c.addPath(Path::rect(RectF(303, 5, 1, 1)));  // beyond the region grown by 2
    c.addPath(Path::rect(RectF(302, 5, 1, 1)));
    c.fillPath();
  };
  const TileSet tiles = VectorRender::drawIntoGrid(grid, RectF(300, 5, 1, 1), dot);
  // The region grows to x 298 to 303, all within tile column 1 (256 to 511). So x = 302 is kept
  // and x = 303 is cut, although the callback draws both.
  EXPECT_EQ(presentTiles(tiles), (std::vector<int>{1}));
  EXPECT_EQ(tiles.pixel(300, 5), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(tiles.pixel(302, 5), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(tiles.alpha(301, 5), 0);
  EXPECT_EQ(tiles.alpha(303, 5), 0);
  EXPECT_EQ(tiles.alpha(300, 6), 0);
  // x = 700 lies beyond the 600-pixel canvas even after growing by 2, so no tile may result.
  EXPECT_TRUE(presentTiles(VectorRender::drawIntoGrid(grid, RectF(700, 5, 1, 1), dot)).empty());
  EXPECT_TRUE(
      presentTiles(VectorRender::drawIntoGrid(grid, RectF(300, 5, std::nan(""), 1), dot)).empty());
}

TEST(VectorShapeTest, TheSameTilesOnOneThreadAndMany) {
  const TileGrid grid(2000, 1500);
  ShapeSpec star = boxed(ShapeKind::star, 100, 50, 1800, 1400);
  star.strokeEnabled = true;
  star.strokeWidth = 12;
  // Slanted edges cross many of the 8 x 6 tiles, so antialiasing that differed at a tile border
  // would change the fingerprint.
  star.rotation = 17;
  // Taken before the limit below, which then holds until the end of the test.
  const std::uint64_t many = VectorRender::shape(star, grid).fingerprint();
  const ConcurrencyLimit one(1);
  EXPECT_EQ(VectorRender::shape(star, grid).fingerprint(), many);
}

}  // namespace
}  // namespace lumatel
