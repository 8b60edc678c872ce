/*
 * Checks text measuring and drawing in VectorRender: textSize and textBounds give the box, and
 * text gives the tiles. dejaVu fixes the font settings so that sizes can be compared between
 * specs, and the tests then compare boxes with one another or with the ink found in the raster.
 * Exact glyph shapes are not assumed, so expected values are differences, ratios or bounds with a
 * small tolerance. The closing tests compare a worker thread with the calling thread, and pair bad
 * values with the valid ones they must act like.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "engine/document/VectorRender.h"
#include "platform/text/TextFrame.h"

namespace lumatel {
namespace {

// Family, size, weight and position are set here so that the comparisons do not depend on the
// spec's defaults. The change runs last and may override them.
TextSpec dejaVu(std::string text, const std::function<void(TextSpec&)>& change = {}) {
  TextSpec spec(std::move(text));
  spec.fontFamily = "DejaVu Sans";
  spec.size = 40;
  spec.bold = false;
  spec.x = 20;
  spec.y = 30;
  if (change) change(spec);
  return spec;
}

// Looks for the presence of a tile and not for ink, so a tile that is present but fully
// transparent counts and would fail the tests for drawing nothing.
bool hasTiles(const TileSet& tiles) {
  for (const TilePtr& tile : tiles.tiles()) {
    if (tile) return true;
  }
  return false;
}

// The box of the ink, or nothing; in canvas pixels.
std::optional<IRect> ink(const TileSet& tiles) { return tiles.contentBounds(); }

// The slack widens the outer box on all four sides; maxX and maxY are one past the last pixel.
void expectWithin(const IRect& inner, const RectF& outer, double slack, const std::string& name) {
  EXPECT_GE(inner.x, outer.minX() - slack) << name;
  EXPECT_GE(inner.y, outer.minY() - slack) << name;
  EXPECT_LE(inner.maxX(), outer.maxX() + slack) << name;
  EXPECT_LE(inner.maxY(), outer.maxY() + slack) << name;
}

TEST(VectorTextTest, TheDefaultTextFitsItsBox) {
  const TextSpec spec;
  // The limit is far larger than the text, so nothing wraps and the suggestion is the natural size
  // of the line.
  const SizeF suggested = suggestFrameSize(VectorRender::attributed(spec), SizeF{100'000, 100'000});
  const SizeF size = VectorRender::textSize(spec);
  // The box is the suggestion rounded up plus 2: a width of 81.3 would give 84. That 2 is what
  // later tests subtract before they compare heights.
  EXPECT_EQ(size.width, std::ceil(suggested.width) + 2);
  EXPECT_EQ(size.height, std::ceil(suggested.height) + 2);
  EXPECT_EQ(VectorRender::textBounds(spec), RectF(40, 40, size.width, size.height));
  EXPECT_EQ(VectorRender::font(spec).size, 72);
  // One line of 72-point type: more than the size, less than twice it.
  EXPECT_GT(size.height, 72);
  EXPECT_LT(size.height, 144);

  const TileSet tiles = VectorRender::text(spec, TileGrid(800, 300));
  const std::optional<IRect> glyphs = ink(tiles);
  // Stops here if there is no ink, as the lines below dereference the result.
  ASSERT_TRUE(glyphs);
  // An antialiased edge may reach into the pixel before the box.
  expectWithin(*glyphs, VectorRender::textBounds(spec), 1, "default text");
  // Keeps a stray speck inside the box from passing as the drawn text.
  EXPECT_GT(glyphs->w, size.width / 2);
  // White glyphs: every pixel is a premultiplied white.
  int notWhite = 0;
  for (std::int64_t y = glyphs->y; y < glyphs->maxY(); ++y) {
    for (std::int64_t x = glyphs->x; x < glyphs->maxX(); ++x) {
      const RGBA8 p = tiles.pixel(x, y);
      // Premultiplied white has four equal bytes at any coverage, for example 128, 128, 128, 128
      // at half. Each comparison yields true or false, which adds 1 or 0, so one final check
      // covers all pixels.
      notWhite += p[0] != p[3] || p[1] != p[3] || p[2] != p[3];
    }
  }
  EXPECT_EQ(notWhite, 0);
}

// An empty text is measured like a single space, so it keeps a line's height and some width even
// though nothing is drawn.
TEST(VectorTextTest, EmptyAndBlankTextsHaveALineButNoTiles) {
  const SizeF empty = VectorRender::textSize(dejaVu(""));
  EXPECT_EQ(empty, VectorRender::textSize(dejaVu(" ")));
  EXPECT_EQ(empty.height, VectorRender::textSize(dejaVu("x")).height);
  // More than 2, so the width is not just the fixed addition to the box.
  EXPECT_GT(empty.width, 2);
  EXPECT_LT(empty.width, VectorRender::textSize(dejaVu("xx")).width);
  const TileGrid grid(400, 200);
  for (const char* text : {"", " ", "   \n  "}) {
    EXPECT_FALSE(hasTiles(VectorRender::text(dejaVu(text), grid))) << '"' << text << '"';
  }
}

TEST(VectorTextTest, BoxWidthWrapsAndKeepsItsWidth) {
  const TextSpec spec = dejaVu("A sentence long enough to wrap over several lines of text",
                               [](TextSpec& s) { s.boxWidth = 200; });
  const SizeF size = VectorRender::textSize(spec);
  // The height of one line without the added 2, as the unit for the line counts below.
  const double line = VectorRender::textSize(dejaVu("x")).height - 2;
  // The box width replaces the measured width, and the usual 2 is still added.
  EXPECT_EQ(size.width, 202);
  // At least three lines, which shows that the text wrapped; the exact number depends on the glyph
  // widths.
  EXPECT_GE(size.height - 2, 3 * line - 0.5);
  const TileSet tiles = VectorRender::text(spec, TileGrid(600, 600));
  ASSERT_TRUE(ink(tiles));
  expectWithin(*ink(tiles), VectorRender::textBounds(spec), 1, "wrapped");
  // The lines fill most of the 200 available, so the text does not break after each word.
  EXPECT_GT(ink(tiles)->w, 150);
  // A short text keeps the box width however short its line.
  EXPECT_EQ(VectorRender::textSize(dejaVu("ab", [](TextSpec& s) { s.boxWidth = 200; })).width, 202);
  // Paragraph breaks of every kind give the same box.
  const SizeF lf = VectorRender::textSize(dejaVu("ab\ncd"));
  // The pair counts as one break. Taken as two it would add an empty line, and the box would be
  // taller than with a plain line feed.
  EXPECT_EQ(VectorRender::textSize(dejaVu("ab\r\ncd")), lf);
  EXPECT_EQ(VectorRender::textSize(dejaVu("ab\rcd")), lf);
  // Heights are rounded up once per box: a line of 46.4 gives 47, and twice that is 94, while two
  // lines together give 92.8 and so 93. Hence the tolerance of 1.
  EXPECT_NEAR(lf.height - 2, 2 * line, 1);
}

TEST(VectorTextTest, CentredParagraphsAreCentredInTheBox) {
  const TextSpec spec =
      dejaVu("A much wider first line\nab", [](TextSpec& s) { s.align = TextAlign::center; });
  const SizeF size = VectorRender::textSize(spec);
  // The widest line sets the width, and alignment leaves it unchanged.
  EXPECT_EQ(size.width, VectorRender::textSize(dejaVu("A much wider first line")).width);
  const TileSet tiles = VectorRender::text(spec, TileGrid(700, 300));
  // The second line's ink, in the rows of its line box.
  const double line = (size.height - 2) / 2;
  // Copies only the second line's rows into an empty set, because the content bounds of the full
  // raster would span both lines.
  const TileSet secondLine = [&] {
    TileSet only(tiles.grid());
    // Starts one row below the border between the lines to keep the first line's edge pixels out.
    for (std::int64_t y = static_cast<std::int64_t>(spec.y + line + 1);
         y < static_cast<std::int64_t>(spec.y + 2 * line); ++y) {
      for (std::int64_t x = 0; x < 700; ++x) only.setPixel(x, y, tiles.pixel(x, y));
    }
    return only;
  }();
  const std::optional<IRect> ab = ink(secondLine);
  ASSERT_TRUE(ab);
  // Ink leaves out the blank margins at the sides of the glyphs, so its middle only comes close to
  // the middle of the box. Aligned left, this short line would sit far from it.
  EXPECT_NEAR(ab->x + ab->w / 2.0, spec.x + size.width / 2, 3);
  // Confirms that the rows picked hold the short line and none of the wide one.
  EXPECT_LT(ab->w, size.width / 3);
}

TEST(VectorTextTest, TrackingAndLineSpacingGrowTheBox) {
  const SizeF plain = VectorRender::textSize(dejaVu("Lumatel"));
  const auto width = [](double tracking) {
    return VectorRender::textSize(dejaVu("Lumatel", [&](TextSpec& s) { s.tracking = tracking; }))
        .width;
  };
  // Tracking is added after each of the 7 characters, the last included: 7 x 10 = 70, and 7 x -2 =
  // -14 below. The tolerance covers the rounding up of both widths.
  EXPECT_NEAR(width(10), plain.width + 70, 2);
  EXPECT_NEAR(width(-2), plain.width - 14, 2);
  const SizeF two = VectorRender::textSize(dejaVu("a\nb"));
  const SizeF doubled =
      VectorRender::textSize(dejaVu("a\nb", [](TextSpec& s) { s.lineSpacing = 2; }));
  // The fixed 2 is taken off both heights first, since only the lines scale with the spacing.
  EXPECT_NEAR(doubled.height - 2, 2 * (two.height - 2), 2);
  EXPECT_EQ(doubled.width, two.width);
  // Tracking shows in the raster: the tracked text's ink is wider by about the same.
  const TileGrid grid(700, 200);
  const auto inkWidth = [&](double tracking) {
    return ink(VectorRender::text(dejaVu("Lumatel", [&](TextSpec& s) { s.tracking = tracking; }),
                                  grid))
        ->w;
  };
  // The box grows by 70 but the ink by just the 6 gaps between the letters.
  EXPECT_NEAR(inkWidth(10) - inkWidth(0), 60, 2);  // the last character's spacing is blank
}

TEST(VectorTextTest, RotationTurnsTheBoxClockwiseAboutItsCentre) {
  const TileGrid grid(500, 500);
  // Neither letter looks the same when turned upside down, so a turn in the wrong direction would
  // not match.
  const TextSpec upright = dejaVu("Lq", [](TextSpec& s) {
    s.x = 200;
    s.y = 200;
    s.size = 60;
  });
  TextSpec turned = upright;
  turned.rotation = 90;
  // The bounds describe the box before rotation, so a caller has to apply the turn itself, as the
  // box built below does by swapping width and height about the centre.
  EXPECT_EQ(VectorRender::textBounds(turned), VectorRender::textBounds(upright));
  const RectF box = VectorRender::textBounds(upright);
  const double cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
  const TileSet a = VectorRender::text(upright, grid), b = VectorRender::text(turned, grid);
  const std::optional<IRect> inkA = ink(a), inkB = ink(b);
  ASSERT_TRUE(inkA && inkB);
  // The turned ink lies inside the turned box.
  const RectF turnedBox(cx - box.size.height / 2, cy - box.size.width / 2, box.size.height,
                        box.size.width);
  expectWithin(*inkB, turnedBox, 1, "turned");
  // Each dark pixel of the upright text, turned clockwise about the centre ((dx, dy) becomes
  // (-dy, dx)), lands on ink of the turned raster.
  int dark = 0, matched = 0;
  for (std::int64_t y = inkA->y; y < inkA->maxY(); ++y) {
    for (std::int64_t x = inkA->x; x < inkA->maxX(); ++x) {
      // Uses only nearly opaque pixels, because a faint edge pixel may have no counterpart once
      // the glyph is rasterised at another angle.
      if (a.alpha(x, y) < 200) continue;
      ++dark;
      // Measured from the pixel's centre. With the box centre at (250, 250), pixel (259, 239)
      // gives px = 9.5 and py = -10.5, and so lands on pixel (260, 259).
      const double px = x + 0.5 - cx, py = y + 0.5 - cy;
      const auto tx = static_cast<std::int64_t>(std::floor(cx - py));
      const auto ty = static_cast<std::int64_t>(std::floor(cy + px));
      bool hit = false;
      // Accepts any of the 3 x 3 pixels around the target, as the turned position can fall between
      // pixels. The threshold is lower than for the source pixel for the same reason.
      for (int dy = -1; dy <= 1 && !hit; ++dy) {
        for (int dx = -1; dx <= 1 && !hit; ++dx) hit = b.alpha(tx + dx, ty + dy) > 100;
      }
      matched += hit;
    }
  }
  // Without enough dark pixels the ratio below would prove little, and with none it would hold
  // trivially.
  ASSERT_GT(dark, 100);
  // In whole numbers: 1000 dark pixels need 990 matches, which leaves 1 in 100 for edge
  // differences.
  EXPECT_GE(matched, dark * 99 / 100);
}

// Right alignment, rotation, a synthetic or real italic and two lines are combined so that layout
// as well as drawing runs on the other thread.
TEST(VectorTextTest, TheSameBytesOnAWorkerThread) {
  const TextSpec spec = dejaVu("Worker threads\ndraw alike", [](TextSpec& s) {
    s.align = TextAlign::right;
    s.rotation = 12;
    s.italic = true;
  });
  const TileGrid grid(500, 300);
  const std::uint64_t here = VectorRender::text(spec, grid).fingerprint();
  std::uint64_t there = 0;
  SizeF measured;
  // The worker writes the two captured variables, and they are read only after join, which orders
  // those accesses.
  std::thread worker([&] {
    there = VectorRender::text(spec, grid).fingerprint();
    measured = VectorRender::textSize(spec);
  });
  worker.join();
  EXPECT_EQ(there, here);
  EXPECT_EQ(measured, VectorRender::textSize(spec));
}

TEST(VectorTextTest, BadValuesAreBoundedOrDrawNothing) {
  const double nan = std::nan(""), inf = INFINITY;
  const TileGrid grid(300, 200);
  struct Case {
    std::string name;
    TextSpec spec;
    // When set, both the pixels and the measured size must equal those of this spec.
    std::optional<TextSpec> drawsLike;  // none: draws nothing
  };
  // Not a number goes to the lower limit for size (2) and line spacing (0.5), but infinite
  // tracking and an unusable box width count as not set. In the invalid text, FF and the
  // unfinished C3 each become one replacement character and the z after them is kept.
  const Case cases[] = {
      {"size not a number draws at 2 points", dejaVu("abc", [&](TextSpec& s) { s.size = nan; }),
       dejaVu("abc", [](TextSpec& s) { s.size = 2; })},
      {"size 1 draws at 2 points", dejaVu("abc", [](TextSpec& s) { s.size = 1; }),
       dejaVu("abc", [](TextSpec& s) { s.size = 2; })},
      {"line spacing not a number is 0.5",
       dejaVu("a\nb", [&](TextSpec& s) { s.lineSpacing = nan; }),
       dejaVu("a\nb", [](TextSpec& s) { s.lineSpacing = 0.5; })},
      {"line spacing 10 is 4", dejaVu("a\nb", [](TextSpec& s) { s.lineSpacing = 10; }),
       dejaVu("a\nb", [](TextSpec& s) { s.lineSpacing = 4; })},
      {"infinite tracking counts as 0", dejaVu("abc", [&](TextSpec& s) { s.tracking = inf; }),
       dejaVu("abc")},
      {"box width not a number is none", dejaVu("abc", [&](TextSpec& s) { s.boxWidth = nan; }),
       dejaVu("abc")},
      {"negative box width is none", dejaVu("abc", [](TextSpec& s) { s.boxWidth = -50; }),
       dejaVu("abc")},
      {"invalid UTF-8 reads as replacement characters", dejaVu("a\xFF\xC3z"),
       dejaVu("a\xEF\xBF\xBD\xEF\xBF\xBDz")},
      {"x not a number", dejaVu("abc", [&](TextSpec& s) { s.x = nan; }), std::nullopt},
      {"x far beyond the canvas", dejaVu("abc", [](TextSpec& s) { s.x = 1e300; }), std::nullopt},
      {"rotation not a number", dejaVu("abc", [&](TextSpec& s) { s.rotation = nan; }),
       std::nullopt},
      {"infinite rotation", dejaVu("abc", [&](TextSpec& s) { s.rotation = inf; }), std::nullopt},
      {"centred in a box of 1e300",
       dejaVu("abc",
              [](TextSpec& s) {
                // Centring would put the line near 5e299, far outside the canvas. The same width
                // with left alignment, checked at the end, leaves the line at x and still draws.
                s.boxWidth = 1e300;
                s.align = TextAlign::center;
              }),
       std::nullopt},
  };
  for (const Case& c : cases) {
    const TileSet tiles = VectorRender::text(c.spec, grid);
    if (c.drawsLike) {
      // Checked first, because two empty rasters would also have equal fingerprints.
      EXPECT_TRUE(hasTiles(tiles)) << c.name;
      EXPECT_EQ(tiles.fingerprint(), VectorRender::text(*c.drawsLike, grid).fingerprint())
          << c.name;
      EXPECT_EQ(VectorRender::textSize(c.spec), VectorRender::textSize(*c.drawsLike)) << c.name;
    } else {
      EXPECT_FALSE(hasTiles(tiles)) << c.name;
    }
  }
  // Size 5000 is set at 3000 points; a left-aligned line in a box of 1e300 still draws.
  EXPECT_EQ(VectorRender::font(dejaVu("a", [](TextSpec& s) { s.size = 5000; })).size, 3000);
  const TextSpec wide = dejaVu("abc", [](TextSpec& s) { s.boxWidth = 1e300; });
  // Exactly 1e300, because adding 2 to a double of that size does not change it.
  EXPECT_EQ(VectorRender::textSize(wide).width, 1e300);
  EXPECT_EQ(VectorRender::text(wide, grid).fingerprint(),
            VectorRender::text(dejaVu("abc"), grid).fingerprint());
}

}  // namespace
}  // namespace lumatel
