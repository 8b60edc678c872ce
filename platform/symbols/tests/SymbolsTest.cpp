#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "platform/symbols/Symbols.h"

namespace lumatel {
namespace {

// Every name the interface draws: the chrome's marks, then the tool palette's glyphs.
const std::vector<std::string> kNames = {
    "magnifyingglass",
    "minus.magnifyingglass",
    "plus.magnifyingglass",
    "xmark.circle.fill",
    "questionmark",
    "xmark",
    "arrow.left.arrow.right",
    "circle.lefthalf.filled",
    "text.alignleft",
    "text.aligncenter",
    "text.alignright",
    "arrow.up.and.down.and.arrow.left.and.right",
    "rectangle.dashed",
    "circle.dashed",
    "lasso",
    "skew",
    "wand.and.stars",
    "wand.and.rays",
    "crop",
    "paintbrush.pointed.fill",
    "eraser.fill",
    "hand.point.up.left.fill",
    "seal.fill",
    "bandage.fill",
    "cross.case.fill",
    "eye.fill",
    "circle.lefthalf.filled.inverse",
    "flame.fill",
    "humidity.fill",
    "aqi.medium",
    "triangle.fill",
    "square.bottomhalf.filled",
    "drop.fill",
    "textformat",
    "square.on.circle",
    "eyedropper.halffull",
    "hand.raised.fill",
};

// Whether the glyph covers a point given as fractions of its box.
bool covers(const QPainterPath& glyph, qreal size, qreal fx, qreal fy) {
  return glyph.contains(QPointF(fx * size, fy * size));
}

// The glyph filled white on black at `size` pixels.
QImage coverage(const std::string& name, int size) {
  QImage image(size, size, QImage::Format_Grayscale8);
  image.fill(0);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(Symbols::path(name, size), Qt::white);
  return image;
}

TEST(SymbolsTest, EveryGlyphStaysInItsBoxAndScalesWithIt) {
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Symbols::has(name));
    const QRectF box = Symbols::path(name, 20).boundingRect();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRectF(0, 0, 20, 20).contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    // Something that reads at the palette's size: neither a speck nor a filled square.
    EXPECT_GT(box.width(), 10);
    EXPECT_GT(box.height(), 8);
    const QRectF twice = Symbols::path(name, 40).boundingRect();
    // Curves are flattened by the stroker at each size, so the match is within a per cent.
    EXPECT_NEAR(twice.width(), 2 * box.width(), 0.01 * twice.width());
    EXPECT_NEAR(twice.left(), 2 * box.left(), 0.01 * twice.width());
  }
}

TEST(SymbolsTest, NoTwoNamesDrawTheSameGlyph) {
  // A name wired to another's drawing would show the wrong tool on its button.
  std::vector<QImage> images;
  for (const std::string& name : kNames) images.push_back(coverage(name, 24));
  for (std::size_t a = 0; a < kNames.size(); ++a) {
    for (std::size_t b = a + 1; b < kNames.size(); ++b) {
      int differing = 0;
      for (int y = 0; y < 24; ++y) {
        const uchar* one = images[a].constScanLine(y);
        const uchar* other = images[b].constScanLine(y);
        for (int x = 0; x < 24; ++x) differing += std::abs(one[x] - other[x]) > 96;
      }
      EXPECT_GT(differing, 12) << kNames[a] << " and " << kNames[b];
    }
  }
}

TEST(SymbolsTest, GlyphsHaveTheirShapes) {
  struct Case {
    const char* name;
    qreal fx, fy;
    bool filled;
  };
  const Case cases[] = {
      // The lens is a ring (open in the middle) with a handle to the lower right; minus and
      // plus put bars in the lens; the clear mark is a disc with a cross cut out of it.
      {"magnifyingglass", 0.42, 0.42, false},
      {"magnifyingglass", 0.42, 0.12, true},
      {"magnifyingglass", 0.84, 0.84, true},
      {"magnifyingglass", 0.15, 0.85, false},
      {"minus.magnifyingglass", 0.36, 0.42, true},
      {"minus.magnifyingglass", 0.42, 0.34, false},
      {"plus.magnifyingglass", 0.36, 0.42, true},
      {"plus.magnifyingglass", 0.42, 0.34, true},
      {"xmark.circle.fill", 0.5, 0.5, false},
      {"xmark.circle.fill", 0.5, 0.2, true},
      {"xmark.circle.fill", 0.02, 0.02, false},
      // The close mark crosses in the middle and leaves the middles of the edges clear.
      {"xmark", 0.5, 0.5, true},
      {"xmark", 0.5, 0.15, false},
      {"xmark", 0.22, 0.22, true},
      // The help mark: a dot under a stem, nothing between the hook's ends.
      {"questionmark", 0.5, 0.87, true},
      {"questionmark", 0.5, 0.76, false},
      {"questionmark", 0.5, 0.3, false},
      // Swap: the upper arrow's head is at the left, the lower one's at the right.
      {"arrow.left.arrow.right", 0.1, 0.3, true},
      {"arrow.left.arrow.right", 0.22, 0.18, true},
      {"arrow.left.arrow.right", 0.85, 0.2, false},
      {"arrow.left.arrow.right", 0.78, 0.6, true},
      {"arrow.left.arrow.right", 0.15, 0.6, false},
      {"arrow.left.arrow.right", 0.5, 0.5, false},
      // Reset fills the left half of its ring; the dodge tool's glyph the other half.
      {"circle.lefthalf.filled", 0.3, 0.5, true},
      {"circle.lefthalf.filled", 0.7, 0.5, false},
      {"circle.lefthalf.filled.inverse", 0.3, 0.5, false},
      {"circle.lefthalf.filled.inverse", 0.7, 0.5, true},
      // The gradient tool's square is filled below and open above.
      {"square.bottomhalf.filled", 0.5, 0.7, true},
      {"square.bottomhalf.filled", 0.5, 0.3, false},
      // The pupil is filled inside a clear iris ring.
      {"eye.fill", 0.5, 0.5, true},
      {"eye.fill", 0.5, 0.34, false},
      {"eye.fill", 0.2, 0.5, true},
      // The outlined marks are open inside.
      {"rectangle.dashed", 0.5, 0.5, false},
      {"circle.dashed", 0.5, 0.5, false},
      {"skew", 0.5, 0.5, false},
      {"cross.case.fill", 0.5, 0.58, false},
      {"cross.case.fill", 0.2, 0.58, true},
      {"triangle.fill", 0.5, 0.6, true},
      {"drop.fill", 0.5, 0.7, true},
      {"drop.fill", 0.15, 0.2, false},
      // The short lines (the second and the fourth) sit against the side they name.
      {"text.alignleft", 0.15, 0.4, true},
      {"text.alignleft", 0.85, 0.4, false},
      {"text.alignright", 0.15, 0.4, false},
      {"text.alignright", 0.85, 0.4, true},
      {"text.aligncenter", 0.5, 0.8, true},
      {"text.aligncenter", 0.15, 0.8, false},
      {"text.aligncenter", 0.85, 0.8, false},
      {"text.aligncenter", 0.15, 0.6, true},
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
