#include <gtest/gtest.h>

#include <string>

#include "platform/symbols/Symbols.h"

namespace lumatel {
namespace {

constexpr const char* kIntersect = "square.on.square.intersection.dashed";

TEST(SelectionModeGlyphsTest, EachGlyphStaysInItsBoxAndScalesWithIt) {
  for (const char* name : {"square", "plus.square", "minus.square", kIntersect}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Symbols::has(name));
    const QRectF box = Symbols::path(name, 20).boundingRect();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRectF(0, 0, 20, 20).contains(box));
    const QRectF twice = Symbols::path(name, 40).boundingRect();
    EXPECT_NEAR(twice.width(), 2 * box.width(), 0.01 * twice.width());
    EXPECT_NEAR(twice.top(), 2 * box.top(), 0.01 * twice.height());
  }
}

TEST(SelectionModeGlyphsTest, TheGlyphsTellTheModesApart) {
  struct Case {
    const char* name;
    qreal fx, fy;
    bool filled;
  };
  // Every square has an open middle but for its mark: a plus, a minus, or the shared part of
  // two squares; the intersection's outlines are dashed, so they have gaps.
  const Case cases[] = {
      {"square", 0.5, 0.5, false},       {"square", 0.12, 0.5, true},
      {"square", 0.5, 0.88, true},       {"plus.square", 0.5, 0.5, true},
      {"plus.square", 0.5, 0.38, true},  {"plus.square", 0.38, 0.5, true},
      {"minus.square", 0.38, 0.5, true}, {"minus.square", 0.5, 0.38, false},
      {kIntersect, 0.5, 0.5, true},      {kIntersect, 0.2, 0.2, false},
      {kIntersect, 0.8, 0.8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.fx) + "," + std::to_string(c.fy));
    EXPECT_EQ(Symbols::path(c.name, 100).contains(QPointF(c.fx * 100, c.fy * 100)), c.filled);
  }
}

TEST(SelectionModeGlyphsTest, TheIntersectionsOutlinesAreDashed) {
  // Along the back square's top edge the stroke comes and goes.
  const QPainterPath glyph = Symbols::path(kIntersect, 100);
  int inside = 0, outside = 0;
  for (int x = 20; x <= 50; ++x) (glyph.contains(QPointF(x, 6)) ? inside : outside)++;
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
}

}  // namespace
}  // namespace lumatel
