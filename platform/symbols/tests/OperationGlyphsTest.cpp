/*
 * Checks ten glyphs by name through the public lookup. One test bounds each glyph's extent in a
 * 20-unit box, the other probes single points at 100 units for ink or clear space. Both work on
 * the paths, so nothing is rendered.
 */
#include <gtest/gtest.h>

#include "platform/symbols/Symbols.h"
#include "platform/symbols/tests/GlyphCoverage.h"

namespace lumatel {
namespace {

using glyphs::covers;

TEST(OperationGlyphsTest, EachSymbolIsDrawnInsideItsBox) {
  for (const char* name : {"square.and.arrow.up", "arrow.up.left.and.arrow.down.right",
                           "rectangle.expand.vertical", "fx", "camera.filters", "face.smiling",
                           "selection.pin.in.out", "lifepreserver", "circle", "circle.fill"}) {
    SCOPED_TRACE(name);
    // An unknown name would draw the placeholder, whose 14.4-unit square passes both checks below,
    // so this line is what catches a missing glyph. As an ASSERT it also ends the test at the
    // first such name.
    ASSERT_TRUE(Symbols::has(name));
    const QRectF box = Symbols::path(name, 20).boundingRect();
    // A quarter of the box's 400 square units, measured on the bounding box and not on the inked
    // area.
    EXPECT_GT(box.width() * box.height(), 100.0);
    EXPECT_TRUE(QRectF(-0.5, -0.5, 21, 21).contains(box));
  }
}

TEST(OperationGlyphsTest, TheShapesTellThemApart) {
  struct Case {
    const char* name;
    qreal x, y;
    bool inked;
    const char* what;
  };
  // y grows downwards, so (0.8, 0.2) lies at the upper right, off the diagonal from upper left to
  // lower right.
  const Case cases[] = {
      {"circle", 0.5, 0.5, false, "the circle is a ring"},
      {"circle", 0.14, 0.5, true, "its edge"},
      {"circle.fill", 0.5, 0.5, true, "the filled circle"},
      {"lifepreserver", 0.5, 0.5, false, "the buoy's hole"},
      {"lifepreserver", 0.5, 0.19, true, "its ring at the top"},
      {"face.smiling", 0.37, 0.4, true, "an eye"},
      {"face.smiling", 0.5, 0.4, false, "between the eyes"},
      {"square.and.arrow.up", 0.5, 0.3, true, "the arrow's shaft"},
      {"square.and.arrow.up", 0.5, 0.9, true, "the tray's floor"},
      {"square.and.arrow.up", 0.3, 0.7, false, "inside the tray"},
      {"arrow.up.left.and.arrow.down.right", 0.5, 0.5, true, "the diagonal"},
      {"arrow.up.left.and.arrow.down.right", 0.8, 0.2, false, "the other corner"},
      {"rectangle.expand.vertical", 0.5, 0.5, false, "inside the rectangle"},
      {"rectangle.expand.vertical", 0.5, 0.1, true, "the upward arrow"},
      {"selection.pin.in.out", 0.5, 0.42, true, "the pin's head"},
      {"selection.pin.in.out", 0.5, 0.1, false, "a gap in the dashes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(covers(c.name, c.x, c.y), c.inked) << c.name << ": " << c.what;
  }
}

}  // namespace
}  // namespace lumatel
