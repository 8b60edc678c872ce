/*
 * Checks that a clip path limits what later fills, strokes and image draws may change, and that
 * saving and restoring the state brings back the earlier clip and font smoothing. The fill tests
 * compare small grey canvases with bytes worked out by hand. The test of the other drawing
 * operations instead renders each case with and without a clip and compares the two, so it needs
 * no expected pixels of its own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/tests/GrayMask.h"

namespace lumatel {
namespace {

using testing::Bytes;
using testing::grayMask;

// The rectangle runs from -10 to 90 on both axes, well past the canvases used here, so only the
// clip can limit the fill. The fill colour stays changed afterwards.
void fillAll(BitmapContext& context, double gray) {
  context.setGrayFillColor(gray, 1);
  context.addPath(Path::rect(RectF(-10, -10, 100, 100)));
  context.fillPath();
}

// Two overlapping rectangles drawn in the same direction: non-zero winding holds their
// overlap, even-odd would leave it out.
Path overlappingRects() {
  // These are columns 1 to 3 of rows 0 and 1, then columns 2 to 4 of rows 1 and 2; they share
  // columns 2 and 3 of row 1.
  Path path = Path::rect(RectF(1, 0, 3, 2));
  path.addRect(RectF(2, 1, 3, 2));
  return path;
}

TEST(ClippingTest, ClipsFillsToTheNonZeroInsideUntilTheStateIsRestored) {
  const Bytes clipped = grayMask(6, 4, [](BitmapContext& c) {
    // Without antialiasing a pixel is either filled or not, so the bytes can be compared exactly.
    c.setShouldAntialias(false);
    c.saveGState();
    c.clipToPath(overlappingRects());
    EXPECT_TRUE(c.isClipped());
    fillAll(c, 1);
    c.restoreGState();
    EXPECT_FALSE(c.isClipped());
    // After the restore the clip is gone: a grey rectangle lands beyond it.
    c.setGrayFillColor(0.5, 1);
    // The zeros expected elsewhere also need fillPath to have used up the path from fillAll; if it
    // were still there, the whole canvas would turn grey. The grey itself is 0.5 * 255 = 127.5,
    // expected as 128.
    c.addPath(Path::rect(RectF(0, 3, 2, 1)));
    c.fillPath();
  });
  // clang-format off
  EXPECT_EQ(clipped, (Bytes{
      0, 255, 255, 255,   0, 0,
      0, 255, 255, 255, 255, 0,
      0,   0, 255, 255, 255, 0,
    128, 128,   0,   0,   0, 0}));
  // clang-format on
}

TEST(ClippingTest, SecondClipIntersectsAndEdgesArePartial) {
  const Bytes twice = grayMask(6, 4, [](BitmapContext& c) {
    c.setShouldAntialias(false);
    c.clipToPath(overlappingRects());
    // This strip spans all six columns of row 1. If it replaced the first clip, columns 0 and 5
    // would be filled as well; intersected, only columns 1 to 4 are left.
    c.clipToPath(Path::rect(RectF(0, 1, 6, 1)));
    fillAll(c, 1);
  });
  EXPECT_EQ(twice, (Bytes{0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0,
                          0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0,   0}));
  // An antialiased clip edge through the middle of a pixel lets half of the fill through; the
  // clip keeps the antialiasing it was set with.
  const Bytes soft = grayMask(4, 1, [](BitmapContext& c) {
    c.clipToPath(Path::rect(RectF(0.5, 0, 2, 1)));
    // Must come after the clip is set: if the clip followed the current setting, pixels 0 and 2
    // would be 0 or 255 instead of about 128.
    c.setShouldAntialias(false);
    fillAll(c, 1);
  });
  EXPECT_NEAR(soft[0], 128, 2);
  EXPECT_EQ(soft[1], 255);
  EXPECT_NEAR(soft[2], 128, 2);
  EXPECT_EQ(soft[3], 0);
}

TEST(ClippingTest, StrokesImagesAndExactCopiesStayInsideTheClip) {
  // A 4 x 3 RGBA picture whose pixels all differ, and a grey one.
  std::vector<std::uint8_t> rgba(4 * 3 * 4);
  // Red runs from 10 to 230 and is never 0, which lets the final check read a zero first byte as
  // nothing drawn.
  for (int i = 0; i < 12; ++i) {
    rgba[i * 4] = static_cast<std::uint8_t>(10 + i * 20);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(i);
    rgba[i * 4 + 3] = 255;
  }
  const Bytes grayPixels{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const Image picture = *Image::fromRGBA8Premultiplied(rgba.data(), 4, 3, 16);
  const Image grayPicture = *Image::fromGray8(grayPixels.data(), 4, 3, 4);
  // Columns 1 and 2 of rows 0 and 1 (canvas coordinates).
  const Path clip = Path::rect(RectF(1, 0, 2, 2));
  struct Case {
    const char* name;
    BitmapFormat format;
    std::function<void(BitmapContext&)> draw;
  };
  const auto upright = [](BitmapContext& c, const Image& image, double dx) {
    // The picture's first row at the top of the canvas: flip once more around the draw.
    c.translateBy(0, 3);
    c.scaleBy(1, -1);
    c.drawImage(image, RectF(dx, 0, 4, 3));
  };
  const Case cases[] = {
      {"exact copy", BitmapFormat::rgba8Premultiplied,
       [&](BitmapContext& c) { upright(c, picture, 0); }},
      {"fractional shift", BitmapFormat::rgba8Premultiplied,
       [&](BitmapContext& c) { upright(c, picture, 0.25); }},
      {"resampled", BitmapFormat::rgba8Premultiplied,
       [&](BitmapContext& c) {
         c.translateBy(0, 3);
         c.scaleBy(1, -1);
         // Stretching 4 pixels to 4.5 units cannot be done by copying or shifting whole pixels, so
         // the picture has to be resampled.
         c.drawImage(picture, RectF(0, 0, 4.5, 3));
       }},
      {"grey exact copy", BitmapFormat::gray8,
       [&](BitmapContext& c) { upright(c, grayPicture, 0); }},
      {"stroke", BitmapFormat::rgba8Premultiplied,
       [&](BitmapContext& c) {
         Path line;
         line.moveTo({-1, 1});
         line.lineTo({5, 1});
         c.setStrokeColor(Color{ColorSpace::sRGB, 1, 1, 1, 1});
         // Centred on y = 1, the stroke spans y from -3 to 5, and the line runs from x = -1 to 5,
         // so without a clip it covers the whole canvas.
         c.setLineWidth(8);
         c.addPath(line);
         c.strokePath();
       }},
  };
  for (const Case& c : cases) {
    const int bytesPerPixel = c.format == BitmapFormat::gray8 ? 1 : 4;
    // Sized for RGBA; the grey case uses only the first 12 bytes.
    std::vector<std::uint8_t> free(4 * 3 * 4, 0), clipped(4 * 3 * 4, 0);
    for (auto* memory : {&free, &clipped}) {
      auto context = BitmapContext::create(memory->data(), 4, 3, 4 * bytesPerPixel, c.format);
      // Contexts start y-up, so this flip makes row 0 the top one, as the clip rectangle and the
      // comparison below expect.
      context->translateBy(0, 3);
      context->scaleBy(1, -1);
      context->setShouldAntialias(false);
      // Set before the draw flips the axes again: the clip has to stay on rows 0 and 1 of memory
      // and not move with later transforms.
      if (memory == &clipped) context->clipToPath(clip);
      c.draw(*context);
    }
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool inside = x >= 1 && x <= 2 && y <= 1;
        for (int k = 0; k < bytesPerPixel; ++k) {
          const std::size_t i = static_cast<std::size_t>((y * 4 + x) * bytesPerPixel + k);
          EXPECT_EQ(clipped[i], inside ? free[i] : 0)
              << c.name << " at " << x << "," << y << " byte " << k;
        }
      }
    }
    // Guards the comparison above, which an operation that draws nothing would pass with zeros on
    // both sides.
    EXPECT_NE(free[(1 * 4 + 1) * bytesPerPixel], 0) << c.name << ": drew nothing at all";
  }
}

TEST(ClippingTest, FontSmoothingIsPartOfTheSavedState) {
  Bytes memory(4, 0);
  auto context = BitmapContext::create(memory.data(), 2, 2, 2, BitmapFormat::gray8);
  EXPECT_TRUE(context->allowsFontSmoothing());
  context->setAllowsFontSmoothing(false);
  context->saveGState();
  // Differs from the value saved just before, so the final false can only come from the restore.
  context->setAllowsFontSmoothing(true);
  context->restoreGState();
  EXPECT_FALSE(context->allowsFontSmoothing());
}

}  // namespace
}  // namespace lumatel
