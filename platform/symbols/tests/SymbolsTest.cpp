#include <gtest/gtest.h>

#include "platform/symbols/Symbols.h"

namespace lumatel {
namespace {

// Whether the glyph covers a point given as fractions of its box.
bool covers(const QPainterPath& glyph, qreal size, qreal fx, qreal fy) {
  return glyph.contains(QPointF(fx * size, fy * size));
}

TEST(SymbolsTest, KnownGlyphsStayInTheirBoxAndScaleWithIt) {
  for (const char* name :
       {"magnifyingglass", "minus.magnifyingglass", "plus.magnifyingglass", "xmark.circle.fill"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Symbols::has(name));
    const QRectF box = Symbols::path(name, 20).boundingRect();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRectF(0, 0, 20, 20).contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    const QRectF twice = Symbols::path(name, 40).boundingRect();
    // Curves are flattened by the stroker at each size, so the match is within a per cent.
    EXPECT_NEAR(twice.width(), 2 * box.width(), 0.01 * twice.width());
    EXPECT_NEAR(twice.left(), 2 * box.left(), 0.01 * twice.width());
  }
}

TEST(SymbolsTest, GlyphsHaveTheirShapes) {
  struct Case {
    const char* name;
    qreal fx, fy;
    bool filled;
  };
  // The lens is a ring (open in the middle) with a handle to the lower right; minus and plus
  // put bars in the lens; the clear mark is a disc with a cross cut out of it.
  const Case cases[] = {
      {"magnifyingglass", 0.42, 0.42, false},      {"magnifyingglass", 0.42, 0.12, true},
      {"magnifyingglass", 0.84, 0.84, true},       {"magnifyingglass", 0.15, 0.85, false},
      {"minus.magnifyingglass", 0.36, 0.42, true}, {"minus.magnifyingglass", 0.42, 0.34, false},
      {"plus.magnifyingglass", 0.36, 0.42, true},  {"plus.magnifyingglass", 0.42, 0.34, true},
      {"xmark.circle.fill", 0.5, 0.5, false},      {"xmark.circle.fill", 0.5, 0.2, true},
      {"xmark.circle.fill", 0.02, 0.02, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.fx) + "," + std::to_string(c.fy));
    EXPECT_EQ(covers(Symbols::path(c.name, 100), 100, c.fx, c.fy), c.filled);
  }
}

TEST(SymbolsTest, UnknownNamesGiveAPlaceholder) {
  for (const char* name : {"", "MagnifyingGlass", "no.such.symbol"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Symbols::has(name));
    EXPECT_FALSE(Symbols::path(name, 16).isEmpty());
  }
  EXPECT_TRUE(Symbols::path("magnifyingglass", 0).isEmpty());
}

}  // namespace
}  // namespace lumatel

namespace lumatel {
namespace {

TEST(LayerGlyphsTest, EveryLayerListGlyphIsDrawnInsideItsBox) {
  for (const char* name : {"eye.fill",
                           "eye.slash",
                           "arrow.turn.left.down",
                           "chevron.down",
                           "chevron.right",
                           "slider.horizontal.3",
                           "folder.fill",
                           "lock.fill",
                           "lock.open",
                           "fx",
                           "plus",
                           "folder.badge.plus",
                           "paintbrush.fill",
                           "rectangle.dashed.badge.record",
                           "arrow.up",
                           "arrow.down",
                           "plus.square.on.square",
                           "trash",
                           "chart.bar.fill",
                           "point.topleft.down.curvedto.point.bottomright.up",
                           "paintpalette.fill",
                           "sparkles",
                           "circle.righthalf.filled",
                           "camera.filters",
                           "rectangle.lefthalf.inset.filled",
                           "square.stack.3d.down.forward.fill",
                           "square.split.diagonal.2x2.fill",
                           "sun.max.fill",
                           "plusminus.circle.fill",
                           "arrow.left.arrow.right.circle.fill"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Symbols::has(name));
    const QRectF box = Symbols::path(name, 20).boundingRect();
    EXPECT_GT(box.width() * box.height(), 20.0);
    EXPECT_TRUE(QRectF(-0.5, -0.5, 21, 21).contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    const QRectF twice = Symbols::path(name, 40).boundingRect();
    EXPECT_NEAR(twice.width(), 2 * box.width(), 0.02 * twice.width());
  }
}

TEST(LayerGlyphsTest, PairedGlyphsPointTheirWays) {
  const auto covers = [](const char* name, qreal fx, qreal fy) {
    return Symbols::path(name, 100).contains(QPointF(fx * 100, fy * 100));
  };
  // Arrow heads: the shaft's far end is bare on the side the arrow leaves.
  EXPECT_TRUE(covers("arrow.up", 0.3, 0.34));
  EXPECT_FALSE(covers("arrow.up", 0.3, 0.66));
  EXPECT_TRUE(covers("arrow.down", 0.3, 0.66));
  EXPECT_FALSE(covers("arrow.down", 0.3, 0.34));
  // Chevrons: down has its point at the bottom middle, right at the right middle.
  EXPECT_TRUE(covers("chevron.down", 0.5, 0.64));
  EXPECT_FALSE(covers("chevron.down", 0.5, 0.4));
  EXPECT_TRUE(covers("chevron.right", 0.64, 0.5));
  EXPECT_FALSE(covers("chevron.right", 0.4, 0.5));
  // The closed lock's shackle comes down on both sides; the open one is free on the right.
  EXPECT_TRUE(covers("lock.fill", 0.68, 0.38));
  EXPECT_FALSE(covers("lock.open", 0.86, 0.38));
  // The open eye has a pupil in a ring; the slashed one is crossed on its diagonal.
  EXPECT_TRUE(covers("eye.fill", 0.5, 0.5));
  EXPECT_FALSE(covers("eye.fill", 0.5, 0.34));
  EXPECT_TRUE(covers("eye.slash", 0.8, 0.17));
  // The half-filled circle is filled on its right.
  EXPECT_TRUE(covers("circle.righthalf.filled", 0.7, 0.5));
  EXPECT_FALSE(covers("circle.righthalf.filled", 0.3, 0.5));
}

}  // namespace
}  // namespace lumatel
