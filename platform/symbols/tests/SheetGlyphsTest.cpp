#include <gtest/gtest.h>

#include "platform/symbols/Symbols.h"
#include "platform/symbols/tests/GlyphCoverage.h"

namespace lumatel {
namespace {

using glyphs::covers;

TEST(SheetGlyphsTest, ThePageAndTheCameraHaveTheirShapes) {
  for (const char* name : {"doc.badge.plus", "camera.fill"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Symbols::has(name));
    const QRectF box = Symbols::path(name, 20).boundingRect();
    EXPECT_GT(box.width() * box.height(), 100.0);
    EXPECT_TRUE(QRectF(-0.5, -0.5, 21, 21).contains(box));
  }
  // The page's left edge, the plus's centre, and the clear ring between the plus and the page.
  EXPECT_TRUE(covers("doc.badge.plus", 0.16, 0.5));
  EXPECT_TRUE(covers("doc.badge.plus", 0.72, 0.74));
  EXPECT_FALSE(covers("doc.badge.plus", 0.72, 0.52));
  EXPECT_FALSE(covers("doc.badge.plus", 0.4, 0.5)) << "the page is an outline";
  // The body is filled; the lens is a disc inside a clear ring.
  EXPECT_TRUE(covers("camera.fill", 0.15, 0.5));
  EXPECT_TRUE(covers("camera.fill", 0.5, 0.58));
  EXPECT_FALSE(covers("camera.fill", 0.5, 0.42));
  EXPECT_TRUE(covers("camera.fill", 0.5, 0.22)) << "the viewfinder hump";
  EXPECT_FALSE(covers("camera.fill", 0.15, 0.2));
}

}  // namespace
}  // namespace lumatel
