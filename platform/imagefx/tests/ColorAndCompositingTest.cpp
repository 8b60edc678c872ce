/*
 * Pins colour matrix, translation and source-over results to the exact byte, on pictures small
 * enough to work out by hand. Byte lists become images, go through one operation and are rendered
 * back to bytes for comparison. The colour matrix is reached through the filter registry by its
 * keys, while translation and compositing are mostly called as plain functions. Colour bytes are
 * premultiplied and listed from the top row down, whereas extents count y upwards, so a move by dy
 * = -1 lowers the picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/imagefx/ColorMatrix.h"
#include "platform/imagefx/SourceOver.h"
#include "platform/imagefx/Translation.h"
#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::makePixels;
using testing::Pixels;
using testing::rendered;

using Bytes = std::vector<std::uint8_t>;

Pixels colourPixels(int width, int height, const Bytes& bytes) {
  return Pixels{FxFormat::rgba8, width, height, bytes};
}

// Runs the published filter by its keys, as callers that name platform filters do.
Bytes throughColorMatrix(const Bytes& pixels, const FxColorMatrix& m) {
  FxFilter filter = *FxFilter::named("CIColorMatrix");
  // Four bytes make a pixel, so the list becomes a single row: 16 bytes give a picture 4 wide and
  // 1 high.
  filter.setInputImage(colourPixels(static_cast<int>(pixels.size() / 4), 1, pixels).image());
  filter.setValue("inputRVector", m.r);
  filter.setValue("inputGVector", m.g);
  filter.setValue("inputBVector", m.b);
  filter.setValue("inputAVector", m.a);
  filter.setValue("inputBiasVector", m.bias);
  return rendered(*filter.outputImage()).bytes;
}

TEST(ColorMatrixTest, ChannelsFromTheUnpremultipliedColour) {
  const FxColorMatrix identity;
  FxColorMatrix silhouette;
  // Zeroing the three colour rows leaves the default alpha row (0, 0, 0, 1) in place, so colour
  // goes and alpha passes through.
  silhouette.r = silhouette.g = silhouette.b = {0, 0, 0, 0};
  FxColorMatrix colouring = silhouette;
  colouring.a = {0, 0, 0, 0.5};
  // With alpha 200 the output alpha is 200 x 0.5 = 100, and the bias colour (1, 0.5, 0)
  // premultiplied by it gives 100, 50, 0.
  colouring.bias = {1, 0.5, 0, 0};
  FxColorMatrix doubledAlpha;
  // For (100, 50, 0, 200) the unpremultiplied red is 100 / 200 = 0.5. Alpha 400 / 255 is held to
  // 1, so red is 0.5 x 255, rounded to 128; premultiplying by the alpha before the clamp would
  // give 200.
  doubledAlpha.a = {0, 0, 0, 2};
  FxColorMatrix saturating;
  // For (100, 50, 0, 200), red 0.5 + 2 is cut to 1 and becomes 200, green 0.25 - 1 is cut to 0,
  // and blue 0 + 0.25 becomes 50. The cut comes before premultiplying, so no channel ends above
  // its alpha.
  saturating.bias = {2, -1, 0.25, 0};
  FxColorMatrix blueIntoRed;
  blueIntoRed.r = {0, 0, 1, 0};
  FxColorMatrix opaqueFromNothing = silhouette;
  opaqueFromNothing.a = {0, 0, 0, 0};
  opaqueFromNothing.bias = {0.2, 0.4, 0.6, 1};
  FxColorMatrix nanWeight;
  // The NaN enters the green sum alone, so red and blue must come through unchanged.
  nanWeight.g = {0, std::nan(""), 0, 0};

  struct Case {
    const char* name;
    FxColorMatrix matrix;
    Bytes in, expected;
  };
  const Case cases[] = {
      {"identity keeps every byte, low alpha and transparent pixels too",
       identity,
       {10, 20, 30, 255, 1, 0, 3, 3, 0, 0, 0, 0, 77, 200, 13, 201},
       {10, 20, 30, 255, 1, 0, 3, 3, 0, 0, 0, 0, 77, 200, 13, 201}},
      {"silhouette keeps alpha and drops colour",
       silhouette,
       {10, 20, 30, 255, 5, 5, 5, 9, 0, 0, 0, 0},
       {0, 0, 0, 255, 0, 0, 0, 9, 0, 0, 0, 0}},
      {"colouring: the bias colour at k times the alpha",
       colouring,
       {0, 0, 0, 200, 90, 10, 40, 255, 0, 0, 0, 0},
       {100, 50, 0, 100, 128, 64, 0, 128, 0, 0, 0, 0}},
      {"alpha above 1 is held to 1 and the colour premultiplied by it",
       doubledAlpha,
       {100, 50, 0, 200},
       {128, 64, 0, 255}},
      {"colour beyond 0...1 saturates", saturating, {100, 50, 0, 200}, {200, 0, 50, 200}},
      {"a channel from another", blueIntoRed, {10, 20, 30, 255}, {30, 20, 30, 255}},
      {"bias alpha makes a transparent pixel opaque",
       opaqueFromNothing,
       {0, 0, 0, 0},
       {51, 102, 153, 255}},
      {"a NaN sum counts as 0", nanWeight, {10, 20, 30, 255}, {10, 0, 30, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(throughColorMatrix(c.in, c.matrix), c.expected) << c.name;
  }
}

TEST(ColorMatrixTest, TakesFourVectorsAndColourImagesOnly) {
  FxFilter filter = *FxFilter::named("CIColorMatrix");
  EXPECT_EQ(std::get<FxVector4>(filter.value("inputAVector")), (FxVector4{0, 0, 0, 1}));
  EXPECT_THROW(filter.setValue("inputRVector", 1.0), FxFilterError);
  EXPECT_THROW(filter.setValue("inputRVector", PointF{1, 0}), FxFilterError);
  const Pixels mask = makePixels(FxFormat::gray8, 4, 4, [](int x, int, int) { return x; });
  // The mask is accepted as an input here; its format is refused once the output is asked for.
  filter.setInputImage(mask.image());
  EXPECT_THROW(filter.outputImage(), FxFilterError);
  EXPECT_THROW(colorMatrix(mask.image(), {}), FxFilterError);
}

// 3 x 2 grey pixels numbered row by row from the top: 10 20 30 / 40 50 60.
Pixels numbered() {
  return makePixels(FxFormat::gray8, 3, 2, [](int x, int y, int) { return 10 * (y * 3 + x + 1); });
}

TEST(TranslationTest, WholeAndFractionalOffsets) {
  const FxImage image = numbered().image();
  const double cos90 = std::cos(std::numbers::pi / 2) * 8;  // about 4.9e-16, not 0
  // Were this exactly 0, the cosine case below would not exercise the rounding of nearly whole
  // offsets.
  ASSERT_NE(cos90, 0.0);
  struct Case {
    const char* name;
    double dx, dy;
    FxRect extent;
    Bytes bytes;  // the extent rendered, top row first
  };
  // A fractional move splits a pixel between two neighbours, with 0 outside the picture: half a
  // pixel right turns 10 20 30 into 5 15 25 15, one column wider. Moving by -1.25 starts the
  // extent at floor(-1.25) = -2 and makes the top row 2.5 12.5 22.5 22.5; moving up by 0.25 puts a
  // quarter of that in the new top row, 1 3 6 6 after rounding.
  const Case cases[] = {
      {"whole pixels right and down", 2, -1, {2, -1, 3, 2}, {10, 20, 30, 40, 50, 60}},
      {"a cosine of 90 degrees counts as whole", cos90, 8, {0, 8, 3, 2}, {10, 20, 30, 40, 50, 60}},
      {"within 1e-9 of whole", 3 + 5e-10, -2e-10, {3, 0, 3, 2}, {10, 20, 30, 40, 50, 60}},
      {"half a pixel right", 0.5, 0, {0, 0, 4, 2}, {5, 15, 25, 15, 20, 45, 55, 30}},
      {"half a pixel up: the rows blend and the extent grows by a row",
       0,
       0.5,
       {0, 0, 3, 3},
       {5, 10, 15, 25, 35, 45, 20, 25, 30}},
      {"a quarter pixel left and up",
       -1.25,
       0.25,
       {-2, 0, 4, 3},
       {1, 3, 6, 6, 4, 20, 30, 28, 8, 32, 39, 34}},
      {"NaN moves nothing", std::nan(""), std::nan(""), {0, 0, 3, 2}, {10, 20, 30, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    const FxImage moved = translated(image, c.dx, c.dy);
    EXPECT_EQ(moved.extent(), c.extent) << c.name;
    EXPECT_EQ(rendered(moved).bytes, c.bytes) << c.name;
  }
  // Whole moves share the pixels rather than copying them.
  EXPECT_EQ(translated(image, cos90, 8).plane().raster, image.plane().raster);
}

TEST(TranslationTest, ColourChannelsAndMasksBlendAlike) {
  const Pixels colour = testing::busyPicture(9, 7);
  Pixels alpha =
      makePixels(FxFormat::gray8, 9, 7, [&](int x, int y, int) { return (x * 37 + y * 91) % 256; });
  // The mask's bytes are copied into the alpha channel, so both moves blend the same values and
  // must agree byte for byte.
  Pixels withAlpha = colour;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) withAlpha.at(x, y, 3) = alpha.at(x, y, 0);
  }
  // Moved by (1.37, -0.61), the 9 x 7 picture spans x from 1 to 11 and y from -1 to 7, so this
  // area also compares a transparent border on all four sides.
  const FxRect area{-3, -3, 15, 13};
  const Pixels movedColour = rendered(translated(withAlpha.image(), 1.37, -0.61), area);
  const Pixels movedMask = rendered(translated(alpha.image(), 1.37, -0.61), area);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      ASSERT_EQ(movedColour.at(x, y, 3), movedMask.at(x, y, 0)) << x << "," << y;
    }
  }
}

TEST(TranslationTest, ClampedImagesStayClampedAndHugeOffsetsLeaveEverything) {
  const FxImage clamped = numbered().image().clampedToExtent();
  const FxImage moved = translated(clamped, 0.5, 0);
  EXPECT_TRUE(moved.isInfinite());
  // Far to the right the clamped edge pixel is blended with itself.
  EXPECT_EQ(rendered(moved, {100, 0, 2, 1}).bytes, (Bytes{60, 60}));
  // Far to the left column 0 repeats in the same way; y = 1 is the top row, hence 10.
  EXPECT_EQ(rendered(moved, {-100, 1, 1, 1}).bytes, (Bytes{10}));

  const FxImage image = numbered().image();
  // An int cannot hold these offsets, and converting them to one is undefined in C++, so they need
  // handling ahead of any such cast. Whatever extent results, the original area must render as six
  // zero bytes.
  for (const double far : {1e300, -1e300, std::numeric_limits<double>::infinity()}) {
    const FxImage gone = translated(image, far, 0.5);
    EXPECT_EQ(rendered(gone, {0, 0, 3, 2}).bytes, Bytes(6, 0)) << far;
  }
}

TEST(SourceOverTest, PremultipliedOverAndTheUnionOfExtents) {
  struct Case {
    const char* name;
    Bytes source, backdrop, expected;
  };
  // The result is the source plus the backdrop scaled by 1 - source alpha. In the half-alpha case
  // 200 x 127 / 255 = 99.6, so blue rounds to 100 and alpha to 128 + 99.6, that is 228.
  const Case cases[] = {
      {"opaque source hides the backdrop", {10, 20, 30, 255}, {200, 0, 0, 200}, {10, 20, 30, 255}},
      {"transparent source shows it", {0, 0, 0, 0}, {200, 0, 0, 200}, {200, 0, 0, 200}},
      {"half alpha mixes, rounded to nearest",
       {64, 0, 0, 128},
       {0, 0, 200, 200},
       {64, 0, 100, 228}},
      {"both transparent", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const FxImage over =
        sourceOver(colourPixels(1, 1, c.source).image(), colourPixels(1, 1, c.backdrop).image());
    EXPECT_EQ(rendered(over).bytes, c.expected) << c.name;
  }

  // A source at (0, 0, 2, 1) and a backdrop at (3, 0, 1, 1): the gap between stays transparent.
  const FxImage source = colourPixels(2, 1, {1, 2, 3, 255, 4, 5, 6, 255}).image();
  const FxImage backdrop = translated(colourPixels(1, 1, {7, 8, 9, 255}).image(), 3, 0);
  const FxImage over = sourceOver(source, backdrop);
  EXPECT_EQ(over.extent(), (FxRect{0, 0, 4, 1}));
  EXPECT_EQ(rendered(over).bytes, (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 0, 0, 0, 0, 7, 8, 9, 255}));

  const Pixels mask = makePixels(FxFormat::gray8, 1, 1, [](int, int, int) { return 9; });
  // A mask is refused on either side, so both positions are tried.
  EXPECT_THROW(sourceOver(mask.image(), source), FxFilterError);
  EXPECT_THROW(sourceOver(source, mask.image()), FxFilterError);
}

}  // namespace
}  // namespace lumatel
