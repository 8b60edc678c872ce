/*
 * Covers how images are placed, cropped, clamped and rendered, and the rectangle arithmetic
 * beneath. Extents lie on a plane with y up, while rendered bytes and rasters start with the top
 * row, and many expected lists depend on that flip. Clamping makes an image infinite by repeating
 * its edge pixels; cropping makes it finite again, and outside a finite extent rendering gives
 * zeros.
 */
#include <gtest/gtest.h>

#include "platform/imagefx/FxContext.h"
#include "platform/imagefx/FxImage.h"
#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::makePixels;
using testing::Pixels;
using testing::rendered;

// 3 x 2 grey pixels numbered row by row from the top: 10 20 30 / 40 50 60.
Pixels numbered() {
  return makePixels(FxFormat::gray8, 3, 2, [](int x, int y, int) { return 10 * (y * 3 + x + 1); });
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  // The iterator constructor converts each int to a byte, so values must lie within 0 to 255.
  return std::vector<std::uint8_t>(values.begin(), values.end());
}

TEST(FxImageTest, RenderingAreasAroundTheImage) {
  const FxImage image = numbered().image();
  const FxImage clamped = image.clampedToExtent();
  struct Case {
    const char* name;
    FxImage image;
    FxRect area;
    std::vector<std::uint8_t> expected;
  };
  // In the case above and below, column 2 is read from y = 2 down to y = -1. The two rows at the
  // top give 30 (y = 2 is clamped to y = 1) and the two at the bottom give 60 (y = -1 is clamped
  // to y = 0).
  const Case cases[] = {
      {"own extent, top row first", image, {0, 0, 3, 2}, bytes({10, 20, 30, 40, 50, 60})},
      {"bottom row only (y counts up)", image, {0, 0, 3, 1}, bytes({40, 50, 60})},
      {"wider, transparent outside", image, {-1, 0, 5, 1}, bytes({0, 40, 50, 60, 0})},
      {"wider, clamped", clamped, {-2, 0, 6, 1}, bytes({40, 40, 40, 50, 60, 60})},
      {"above and below, clamped", clamped, {2, -1, 1, 4}, bytes({30, 30, 60, 60})},
      {"far away, clamped", clamped, {1000, -1000, 1, 1}, bytes({60})},
      {"far away, transparent", image, {1000, -1000, 1, 1}, bytes({0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rendered(c.image, c.area).bytes, c.expected) << c.name;
  }
}

TEST(FxImageTest, ExtentsOfClampedAndCroppedImages) {
  const FxImage image = numbered().image();
  EXPECT_FALSE(image.isInfinite());
  EXPECT_EQ(image.extent(), (FxRect{0, 0, 3, 2}));
  const FxImage clamped = image.clampedToExtent();
  EXPECT_TRUE(clamped.isInfinite());

  // A crop of an infinite image keeps the whole rectangle asked for, even where it lies outside
  // the original picture.
  const FxImage window = clamped.cropped({-1, 1, 3, 2});
  EXPECT_FALSE(window.isInfinite());
  EXPECT_EQ(window.extent(), (FxRect{-1, 1, 3, 2}));
  // Row y = 2 lies above the picture: the clamped top row; column -1 repeats column 0.
  EXPECT_EQ(rendered(window).bytes, bytes({10, 10, 20, 10, 10, 20}));

  // A finite image cannot grow by cropping: x from 1 to 6 is cut back to 1 to 3, and the height to
  // the bottom row.
  const FxImage part = image.cropped({1, 0, 5, 1});
  EXPECT_EQ(part.extent(), (FxRect{1, 0, 2, 1}));
  EXPECT_EQ(rendered(part, {0, 0, 3, 2}).bytes, bytes({0, 0, 0, 0, 50, 60}));
  // Cropping twice keeps the common part; clamping a crop extends the crop's pixels.
  EXPECT_EQ(part.cropped({2, -5, 9, 9}).extent(), (FxRect{2, 0, 1, 1}));
  // Clamping repeats the edges of the crop, 50 and 60. The 40 and the upper row that were cropped
  // away must not reappear.
  EXPECT_EQ(rendered(part.clampedToExtent(), {0, 0, 4, 2}).bytes,
            bytes({50, 50, 60, 60, 50, 50, 60, 60}));
  // A crop that misses the image gives an empty extent, not an error.
  EXPECT_TRUE(image.cropped({5, 5, 2, 2}).extent().isEmpty());
}

TEST(FxImageTest, PlanesOfCroppedImagesHoldTheirExtent) {
  const Pixels colour = makePixels(FxFormat::rgba8, 4, 3, [](int x, int y, int c) {
    return c == 3 ? 255 : 10 * x + 50 * y + c;
  });
  // Six columns over a picture 4 wide take in one repeated column on each side.
  const FxImage window = colour.image().clampedToExtent().cropped({-1, 0, 6, 2});
  const FxPlane plane = window.plane();
  EXPECT_EQ(plane.placement, (FxRect{-1, 0, 6, 2}));
  // Cropping has already written the repeated edge pixels into the raster, so the plane itself no
  // longer clamps.
  EXPECT_EQ(plane.edge, FxEdge::transparent);
  ASSERT_EQ(plane.raster->width(), 6);
  ASSERT_EQ(plane.raster->height(), 2);
  const Pixels expected = rendered(window);
  const std::vector<std::uint8_t> actual(plane.raster->data(),
                                         plane.raster->data() + plane.raster->byteCount());
  EXPECT_EQ(actual, expected.bytes);
  // Rows 1 and 2 of the picture (the bottom two), with the edge columns repeated.
  EXPECT_EQ(expected.at(0, 0, 0), 50);
  // Column 5 is x = 4, clamped to 3, in the picture's row 2: 10 x 3 + 50 x 2 = 130.
  EXPECT_EQ(expected.at(5, 1, 0), 130);
  // An uncropped image shares its raster.
  const FxImage image = colour.image();
  EXPECT_EQ(image.plane().raster, image.clampedToExtent().plane().raster);
}

TEST(FxImageTest, RectIntersection) {
  struct Case {
    FxRect a, b, expected;
  };
  // Rectangles that merely touch, such as x up to 10 and x from 10, share nothing. In the last
  // case the right edge, 1999999999 + 2000000000, does not fit 32 bits, so edges must be added in
  // a wider type.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}},
      {{-5, -5, 3, 3}, {-4, -10, 1, 100}, {-4, -5, 1, 3}},
      {{0, 0, 2000000000, 5}, {1999999999, 0, 2000000000, 5}, {1999999999, 0, 1, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.a.x << "," << c.b.x;
    // Swapping the operands must not change the result.
    EXPECT_EQ(c.b.intersection(c.a), c.expected);
  }
}

TEST(FxImageTest, RectUnion) {
  struct Case {
    FxRect a, b, expected;
  };
  // In the second case x runs from -5 to 5 and y from -1 to 5, which makes 10 x 6 with the gap
  // between the rectangles included.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{-5, 3, 2, 2}, {4, -1, 1, 1}, {-5, -1, 10, 6}},
      {{}, {4, 4, 2, 2}, {4, 4, 2, 2}},
      {{7, 7, 0, 5}, {1, 1, 1, 1}, {1, 1, 1, 1}},  // an empty rectangle adds nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.unionWith(c.b), c.expected) << c.a.x << "," << c.b.x;
    EXPECT_EQ(c.b.unionWith(c.a), c.expected);
  }
}

}  // namespace
}  // namespace lumatel
