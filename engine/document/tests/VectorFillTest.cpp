/*
 * Renders fill specs through VectorRender::fill and compares the stored tile bytes with values
 * worked out by hand. Specs come from make and pattern, which start from black and white so that a
 * gradient byte reads directly as its position t. PixelProbes reads single pixels through
 * tileBytes, which goes to the tile memory itself and so also reaches pixels beyond the canvas.
 * The other tests scan whole tiles for presence and padding, and compare fingerprints between a
 * run limited to one thread and a run without that limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/document/VectorRender.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Black to white makes an opaque gradient's byte equal to round(255 x t), so the expected greys
// follow from t alone.
constexpr RGBA kBlack{0, 0, 0, 1};
constexpr RGBA kWhite{1, 1, 1, 1};
// The bytes that kBlack and kWhite become when stored, used where a pattern picks one colour or
// the other without mixing.
constexpr RGBA8 kFirst{0, 0, 0, 255};
constexpr RGBA8 kSecond{255, 255, 255, 255};
constexpr RGBA8 kZero{0, 0, 0, 0};

// The change runs last, so it can override the colours set here as well as the rest of the spec.
// The default is an empty function, which tests false and must not be called.
FillSpec make(FillKind kind, const std::function<void(FillSpec&)>& change = {}) {
  FillSpec spec(kind);
  spec.color1 = kBlack;
  spec.color2 = kWhite;
  if (change) change(spec);
  return spec;
}

// The caller's change is nested in the one given to make, so it runs after the kind and the scale
// are set and can replace them. Capturing by reference works because make calls the lambda before
// it returns.
FillSpec pattern(PatternKind kind, double scale,
                 const std::function<void(FillSpec&)>& change = {}) {
  return make(FillKind::pattern, [&](FillSpec& s) {
    s.pattern = kind;
    s.scale = scale;
    if (change) change(s);
  });
}

// An expected opaque grey for a position t: t = 0.5 / 30 gives 255 x 0.0167 = 4.25, stored as 4.
RGBA8 grey(std::uint8_t v) { return {v, v, v, 255}; }

// The stored bytes of a pixel of the grid's tiles, also beyond the canvas in edge tiles.
RGBA8 tileBytes(const TileSet& tiles, int x, int y) {
  // Tiles are numbered row by row. On a 300 x 300 canvas with 2 columns, pixel (310, 400) is in
  // tile row 1, column 1, so index 1 x 2 + 1 = 3. The bytes returned below for an absent tile
  // match no expected value in this document's tables, so a missing tile fails the comparison.
  const TilePtr& tile = tiles.tile((y >> kTileShift) * tiles.grid().cols() + (x >> kTileShift));
  if (!tile) return {1, 2, 3, 4};  // marks an absent tile
  RGBA8 out;
  // The mask leaves the position within the tile, at four bytes a pixel: (310, 400) becomes column
  // 54 of row 144, so byte 216 of that row.
  std::memcpy(out.data(), tile->row(y & (kTileSize - 1)) + (x & (kTileSize - 1)) * 4, 4);
  return out;
}

// Every case renders its whole canvas and reads one pixel. Positions are taken at pixel centres,
// half a pixel in from the pixel's corner, which is why the first and last pixels of a gradient
// are not exactly 0 and 255.
TEST(VectorFillTest, PixelProbes) {
  const double nan = std::nan("");
  // Opaque red to transparent white along x: premultiplied, the white never shows.
  const FillSpec fade = make(FillKind::linearGradient, [](FillSpec& s) {
    // On a canvas 2 pixels wide the centres are at t = 0.25 and 0.75. The transparent white is (0,
    // 0, 0, 0) once premultiplied, so red and alpha fall together: 0.75 x 255 = 191 and 0.25 x 255
    // = 64, with green and blue staying 0.
    s.angle = 0;
    s.color1 = RGBA(1, 0, 0, 1);
    s.color2 = RGBA(1, 1, 1, 0);
  });
  struct Case {
    std::string name;
    FillSpec spec;
    int width, height;
    // The probed pixel may lie outside width and height, as long as it is still within an edge
    // tile.
    int x, y;
    RGBA8 expected;
  };
  // Some traces. Radial, centre pixel: its centre is 0.707 from (50, 50), and 0.707 / 50 x 255 =
  // 3.6, stored as 4; with radius 0 the divisor is 1, giving 180. Stripes at 180 degrees: px = 0.5
  // gives floor(-0.5 / 10) = -1, so rounding must go down and not towards zero. Dots of 10: (7, 5)
  // is 2.55 from the cell's middle, within 3, and (8, 5) is 3.54 away. Grid 32: lines are 2.67
  // wide, so column centre 2.5 is on one and 3.5 is not.
  const Case cases[] = {
      // Linear: t = ((px - W/2) cos + (py - H/2) sin) / L + 0.5.
      {"linear 90, first row: t = 0.5 / H", make(FillKind::linearGradient), 10, 30, 5, 0, grey(4)},
      {"linear 90, last row: t = 1 - 0.5 / H", make(FillKind::linearGradient), 10, 30, 5, 29,
       grey(251)},
      {"linear 90 reversed", make(FillKind::linearGradient, [](FillSpec& s) { s.reverse = true; }),
       10, 30, 5, 0, grey(251)},
      {"linear 0, first column", make(FillKind::linearGradient, [](FillSpec& s) { s.angle = 0; }),
       40, 10, 0, 5, grey(3)},
      {"linear 0, last column", make(FillKind::linearGradient, [](FillSpec& s) { s.angle = 0; }),
       40, 10, 39, 5, grey(252)},
      {"linear 45 ends at the extreme corners",
       make(FillKind::linearGradient, [](FillSpec& s) { s.angle = 45; }), 40, 20, 0, 0, grey(4)},
      {"linear 45, far corner", make(FillKind::linearGradient, [](FillSpec& s) { s.angle = 45; }),
       40, 20, 39, 19, grey(251)},
      {"linear angle not a number counts as 0",
       make(FillKind::linearGradient, [&](FillSpec& s) { s.angle = nan; }), 40, 10, 0, 5, grey(3)},
      {"linear, no dark fringe towards transparent", fade, 2, 1, 0, 0, RGBA8{191, 0, 0, 191}},
      {"linear, three quarters towards transparent", fade, 2, 1, 1, 0, RGBA8{64, 0, 0, 64}},
      // Radial: t = distance / max(radius x max(W, H), 1).
      {"radial, the centre pixel", make(FillKind::radialGradient), 100, 100, 50, 50, grey(4)},
      {"radial, edge of the radius", make(FillKind::radialGradient), 100, 100, 0, 50, grey(252)},
      {"radial, beyond the radius", make(FillKind::radialGradient), 100, 100, 0, 0, grey(255)},
      {"radial radius 0 is one pixel",
       make(FillKind::radialGradient, [](FillSpec& s) { s.radius = 0; }), 40, 40, 19, 19,
       grey(180)},
      {"radial radius 0, two pixels off",
       make(FillKind::radialGradient, [](FillSpec& s) { s.radius = 0; }), 40, 40, 22, 20,
       grey(255)},
      {"radial radius not a number is one pixel",
       make(FillKind::radialGradient, [&](FillSpec& s) { s.radius = nan; }), 40, 40, 20, 20,
       grey(180)},
      {"radial off-centre", make(FillKind::radialGradient, [](FillSpec& s) { s.centerX = 0; }), 100,
       100, 0, 50, grey(4)},
      // Checker: squares of s from the top-left corner, which is the first colour.
      {"checker (31, 0)", pattern(PatternKind::checker, 32), 100, 100, 31, 0, kFirst},
      {"checker (32, 0)", pattern(PatternKind::checker, 32), 100, 100, 32, 0, kSecond},
      {"checker (32, 32)", pattern(PatternKind::checker, 32), 100, 100, 32, 32, kFirst},
      {"checker reversed", pattern(PatternKind::checker, 32, [](FillSpec& s) { s.reverse = true; }),
       100, 100, 0, 0, kSecond},
      {"checker scale 0 is 2", pattern(PatternKind::checker, 0), 10, 10, 2, 0, kSecond},
      {"checker scale 0, (1, 1)", pattern(PatternKind::checker, 0), 10, 10, 1, 1, kFirst},
      {"checker scale not a number is 2", pattern(PatternKind::checker, nan), 10, 10, 2, 0,
       kSecond},
      // Stripes: k = floor((px cos + py sin) / s), even k the first colour.
      {"stripes 0 are vertical",
       pattern(PatternKind::stripes, 10, [](FillSpec& s) { s.angle = 0; }), 40, 40, 9, 5, kFirst},
      {"stripes 0, next stripe",
       pattern(PatternKind::stripes, 10, [](FillSpec& s) { s.angle = 0; }), 40, 40, 10, 5, kSecond},
      {"stripes 90 are horizontal", pattern(PatternKind::stripes, 10), 40, 40, 5, 10, kSecond},
      {"stripes 90, first stripe", pattern(PatternKind::stripes, 10), 40, 40, 35, 9, kFirst},
      {"stripes 180: k = -1 is odd",
       pattern(PatternKind::stripes, 10, [](FillSpec& s) { s.angle = 180; }), 40, 40, 0, 5,
       kSecond},
      {"stripes 180: k = -2 is even",
       pattern(PatternKind::stripes, 10, [](FillSpec& s) { s.angle = 180; }), 40, 40, 10, 5,
       kFirst},
      // Dots of radius 0.3 s in the middle of every cell.
      {"dots, cell centre", pattern(PatternKind::dots, 10), 40, 40, 5, 5, kFirst},
      {"dots, cell corner", pattern(PatternKind::dots, 10), 40, 40, 0, 0, kSecond},
      {"dots, inside the radius", pattern(PatternKind::dots, 10), 40, 40, 7, 5, kFirst},
      {"dots, beyond the radius", pattern(PatternKind::dots, 10), 40, 40, 8, 5, kSecond},
      {"dots, beyond the radius below", pattern(PatternKind::dots, 10), 40, 40, 15, 18, kSecond},
      // Grid lines of max(s / 12, 1) along the left and top edge of every cell.
      {"grid 32, third column is a line", pattern(PatternKind::grid, 32), 100, 100, 2, 10, kFirst},
      {"grid 32, fourth column is not", pattern(PatternKind::grid, 32), 100, 100, 3, 10, kSecond},
      {"grid 32, third row", pattern(PatternKind::grid, 32), 100, 100, 10, 2, kFirst},
      {"grid 32, next cell", pattern(PatternKind::grid, 32), 100, 100, 34, 10, kFirst},
      {"grid 32, inside the next cell", pattern(PatternKind::grid, 32), 100, 100, 35, 40, kSecond},
      {"grid 6, one column wide", pattern(PatternKind::grid, 6), 20, 20, 1, 3, kSecond},
      {"grid 6, next line", pattern(PatternKind::grid, 6), 20, 20, 6, 3, kFirst},
      // Colours become premultiplied bytes, saturating; a colour byte never exceeds alpha.
      {"pattern colours premultiplied",
       pattern(PatternKind::checker, 32, [](FillSpec& s) { s.color1 = RGBA(1, 0.5, 0, 0.5); }), 40,
       40, 0, 0, RGBA8{128, 64, 0, 128}},
      {"solid beyond 0...1",
       make(FillKind::solid, [](FillSpec& s) { s.color1 = RGBA(2, -1, 0.5, 0.5); }), 40, 40, 3, 3,
       RGBA8{128, 0, 64, 128}},
      {"solid not a number",
       make(FillKind::solid, [&](FillSpec& s) { s.color1 = RGBA(nan, 0, 0, 1); }), 40, 40, 3, 3,
       RGBA8{0, 0, 0, 255}},
      {"gradient beyond 0...1",
       make(FillKind::linearGradient,
            [](FillSpec& s) {
              // Both ends are the same colour, so the result does not depend on t. Red 3 x 255 =
              // 765 has to stop at 255; cut to eight bits it would become 253.
              s.color1 = RGBA(3, 0, 0, 1);
              s.color2 = RGBA(3, 0, 0, 1);
            }),
       40, 40, 3, 3, RGBA8{255, 0, 0, 255}},
      // Beyond the canvas in edge tiles: solid colours every byte, other kinds leave zeros.
      {"solid beyond the canvas", make(FillKind::solid), 300, 300, 310, 400, kFirst},
      {"linear beyond the canvas", make(FillKind::linearGradient), 300, 300, 350, 350, kZero},
      {"radial beyond the canvas", make(FillKind::radialGradient), 300, 300, 20, 311, kZero},
      {"pattern beyond the canvas", pattern(PatternKind::grid, 32), 300, 300, 300, 0, kZero},
  };
  // The whole table runs under both limits, so a pixel that depends on how the work is divided
  // shows up with its thread count in the message.
  for (const std::size_t threads : {std::size_t{1}, maximumConcurrency()}) {
    // The limit is a named local so that it lasts for the whole pass over the cases; an unnamed
    // temporary would be gone at the end of this statement.
    const ConcurrencyLimit limit(threads);
    for (const Case& c : cases) {
      const TileSet tiles = VectorRender::fill(c.spec, TileGrid(c.width, c.height));
      // Read through tileBytes because the last four cases probe positions outside their canvas.
      EXPECT_EQ(tileBytes(tiles, c.x, c.y), c.expected)
          << c.name << " on " << threads << " threads";
    }
  }
}

// Presence is checked separately from content: a fully transparent solid fill has only zero bytes,
// yet its tiles must exist.
TEST(VectorFillTest, EveryTileIsPresentAndSolidFillsSetEveryByte) {
  // 2 x 2 tiles. The last one starts at (256, 256), so only its first 44 columns and rows lie on
  // the canvas.
  const TileGrid grid(300, 300);
  for (const RGBA& colour : {RGBA(0.2, 0.4, 0.6, 1), RGBA(1, 1, 1, 0)}) {
    FillSpec spec(FillKind::solid);
    spec.color1 = colour;
    const TileSet tiles = VectorRender::fill(spec, grid);
    // The channel factors are those of the first colour, giving 51, 102, 153, 255. For the second
    // colour alpha 0 turns every product into 0, so its white channels need no formula of their
    // own.
    const RGBA8 bytes{static_cast<std::uint8_t>(std::round(0.2 * 255 * colour.a)),
                      static_cast<std::uint8_t>(std::round(0.4 * 255 * colour.a)),
                      static_cast<std::uint8_t>(std::round(0.6 * 255 * colour.a)),
                      static_cast<std::uint8_t>(std::round(255 * colour.a))};
    for (int i = 0; i < grid.count(); ++i) {
      // An assertion, as the comparison below dereferences this tile.
      ASSERT_NE(tiles.tile(i), nullptr) << "alpha " << colour.a;
      // Walks the whole tile, including the part beyond the canvas, because a solid fill writes
      // there too.
      for (std::size_t k = 0; k < kTileBytes; k += 4) {
        ASSERT_EQ(std::memcmp(tiles.tile(i)->pixels() + k, bytes.data(), 4), 0)
            << "tile " << i << " byte " << k << " alpha " << colour.a;
      }
    }
  }
  // The kinds that vary from pixel to pixel stop at the canvas edge, unlike the solid fill above.
  for (FillKind kind : {FillKind::linearGradient, FillKind::radialGradient, FillKind::pattern}) {
    const TileSet tiles = VectorRender::fill(FillSpec(kind), grid);
    for (int i = 0; i < grid.count(); ++i) EXPECT_NE(tiles.tile(i), nullptr) << rawValue(kind);
    // The last tile's pixels beyond the canvas are all zero.
    const Tile& last = *tiles.tile(3);
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        // Skips the part on the canvas, 300 - 256 = 44 pixels each way. What remains is the right
        // and bottom padding.
        if (x < 44 && y < 44) continue;
        const std::uint8_t* p = last.row(y) + x * 4;
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0)
            << rawValue(kind) << " at " << x << "," << y;
      }
    }
  }
}

// 1100 x 700 makes 5 x 3 = 15 tiles, enough to spread over several threads. The odd angles and
// scales put pattern edges at places that do not line up with tile borders.
TEST(VectorFillTest, ManyTilesAreTheSameOnOneThreadAndMany) {
  const TileGrid grid(1100, 700);
  const FillSpec specs[] = {
      make(FillKind::linearGradient, [](FillSpec& s) { s.angle = 33; }),
      make(FillKind::radialGradient, [](FillSpec& s) { s.centerX = 0.2; }),
      pattern(PatternKind::checker, 7.5),
      pattern(PatternKind::stripes, 11, [](FillSpec& s) { s.angle = -70; }),
      pattern(PatternKind::dots, 13),
      pattern(PatternKind::grid, 40),
  };
  for (const FillSpec& spec : specs) {
    // Rendered before the limit below exists. The limit ends with each turn of the loop, so the
    // next spec again starts without it.
    const std::uint64_t many = VectorRender::fill(spec, grid).fingerprint();
    const ConcurrencyLimit one(1);
    EXPECT_EQ(VectorRender::fill(spec, grid).fingerprint(), many)
        << rawValue(spec.kind) << " " << rawValue(spec.pattern);
  }
  // Gradient rows change from top to bottom and stay premultiplied.
  const TileSet gradient = VectorRender::fill(
      make(FillKind::linearGradient, [](FillSpec& s) { s.color2 = RGBA(1, 0.5, 0, 0.25); }), grid);
  // Samples neighbouring row pairs, 0 and 1, 37 and 38, and so on. Alpha falls from 1 to 0.25 down
  // the canvas.
  for (std::int64_t y = 1; y < 700; y += 37) {
    const RGBA8 above = gradient.pixel(500, y - 1), here = gradient.pixel(500, y);
    // Equality is allowed: alpha drops about 191 levels over 700 rows, roughly 0.27 a row, so
    // neighbours often round to the same byte.
    EXPECT_LE(here[3], above[3]) << y;
    // Holds for premultiplied bytes, also after rounding; a colour byte above alpha would mean
    // that the colours were mixed or rounded separately.
    EXPECT_TRUE(here[0] <= here[3] && here[1] <= here[3] && here[2] <= here[3]) << y;
  }
}

}  // namespace
}  // namespace lumatel
