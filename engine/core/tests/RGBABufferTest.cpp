/*
 * Covers the pixel buffer from construction to drawing: size rules, reads, fills, crops, copies,
 * moves, and the exchange with images and drawing contexts. Pixels are four premultiplied bytes in
 * packed rows, which is why several tests write through data() or row() and then read back with
 * pixel(). Fingerprints stand in for comparing all bytes, but they ignore the shape, so width and
 * height are checked separately where they matter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel {
namespace {

TEST(RGBABufferTest, SizeIsAtLeastOnePixelAndZeroed) {
  // Zero and negative sides are raised to 1, leaving a single pixel of four bytes.
  const RGBABuffer tiny(0, -5);
  EXPECT_EQ(tiny.width(), 1);
  EXPECT_EQ(tiny.height(), 1);
  EXPECT_EQ(tiny.byteCount(), 4u);
  const RGBABuffer buffer(7, 3);
  for (std::size_t i = 0; i < buffer.byteCount(); ++i) ASSERT_EQ(buffer.data()[i], 0);
}

TEST(RGBABufferTest, SizesBeyondTheLimitsAreRefused) {
  EXPECT_THROW(RGBABuffer(kMaxPixelSide + 1, 1), PixelSizeError);
  EXPECT_THROW(RGBABuffer(65536, 65536), PixelSizeError);
  // Twice the largest 64-bit value overflows, so the size has to be refused without relying on
  // that product.
  EXPECT_THROW(RGBABuffer(std::numeric_limits<std::int64_t>::max(), 2), PixelSizeError);
}

TEST(RGBABufferTest, PixelReadsOutsideAreTransparent) {
  RGBABuffer buffer(4, 2);
  buffer.fill(OmbrelColor(1, 0, 0, 1));
  EXPECT_EQ(buffer.pixel(3, 1), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(buffer.pixel(-1, 0), (RGBA8{0, 0, 0, 0}));
  // In packed rows, column 4 of row 0 is the address of pixel (0, 1), which is red here. Reading
  // transparent proves that x is checked against the width and not just against the end of the
  // storage.
  EXPECT_EQ(buffer.pixel(4, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(buffer.pixel(0, 2), (RGBA8{0, 0, 0, 0}));
}

TEST(RGBABufferTest, FillStoresRoundedPremultipliedBytes) {
  struct Case {
    OmbrelColor color;
    RGBA8 bytes;
  };
  // Colours are multiplied by alpha before rounding, so alpha 0 wipes them out: 0.2, 0.4 and 0.6
  // all store 0.
  const Case cases[] = {
      {{1, 0.5, 0, 0.5}, {128, 64, 0, 128}},  // 127.5 and 63.75
      {{1, 1, 1, 1}, {255, 255, 255, 255}},
      {{0.2, 0.4, 0.6, 0}, {0, 0, 0, 0}},
      {{1, 1, 1, 0.3}, {77, 77, 77, 77}},  // 76.5 rounds up
  };
  for (const Case& c : cases) {
    RGBABuffer buffer(3, 3);
    buffer.fill(c.color);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(buffer.pixel(x, y), c.bytes) << c.color.hex();
    }
  }
}

// Each source pixel of a 10 x 10 buffer holds its own coordinates, so a wrong offset shows.
TEST(RGBABufferTest, CroppedCopiesTheRectangleAndLeavesWhatLiesOffTheBufferTransparent) {
  RGBABuffer source(10, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // The constant 7 and the full alpha keep even pixel (0, 0) distinct from a transparent one.
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7,
                                     255};
      std::memcpy(source.row(y) + x * 4, bytes, 4);
    }
  }
  struct Case {
    const char* name;
    IRect rect;
    int width, height;
  };
  // The last two cases meet the one-pixel minimum: a crop without width still yields a column one
  // pixel wide.
  const Case cases[] = {
      {"inside", {3, 2, 4, 5}, 4, 5},
      {"across the top-left corner", {-2, -2, 4, 4}, 4, 4},
      {"across the bottom-right corner", {8, 7, 5, 6}, 5, 6},
      {"larger than the buffer", {-1, -3, 12, 15}, 12, 15},
      {"fully outside", {20, -9, 3, 2}, 3, 2},
      {"0 x 0", {4, 4, 0, 0}, 1, 1},
      {"0 wide", {4, 4, 0, 3}, 1, 3},
  };
  for (const Case& c : cases) {
    const RGBABuffer out = source.cropped(c.rect);
    ASSERT_EQ(out.width(), c.width) << c.name;
    ASSERT_EQ(out.height(), c.height) << c.name;
    for (int j = 0; j < out.height(); ++j) {
      for (int i = 0; i < out.width(); ++i) {
        const std::int64_t x = c.rect.x + i, y = c.rect.y + j;
        // The tests against w and h matter for the empty crops. Source pixel (4, 4) exists, but a
        // 0 x 0 rectangle does not include it, so the one pixel of the result must be transparent.
        const bool inside = i < c.rect.w && j < c.rect.h && x >= 0 && y >= 0 && x < 10 && y < 10;
        const RGBA8 expected = inside ? source.pixel(x, y) : RGBA8{0, 0, 0, 0};
        ASSERT_EQ(out.pixel(i, j), expected) << c.name << " at (" << i << ", " << j << ")";
      }
    }
  }
}

TEST(RGBABufferTest, CopyAndFingerprint) {
  RGBABuffer buffer(5, 4);
  buffer.fill(OmbrelColor(0.2, 0.4, 0.6, 1));
  RGBABuffer copy = buffer.copy();
  EXPECT_NE(copy.data(), buffer.data());
  EXPECT_EQ(copy.fingerprint(), buffer.fingerprint());
  EXPECT_EQ(buffer.fingerprint(), OmbrelEngine::fnv(buffer.data(), buffer.byteCount()));
  // Byte 17 is the green of the fifth pixel (17 = 4 x 4 + 1). Flipping one bit must change the
  // copy's hash and leave the original alone.
  copy.data()[17] ^= 1;
  EXPECT_NE(copy.fingerprint(), buffer.fingerprint());

  // The shape is not hashed: the same bytes in another shape hash alike.
  RGBABuffer wide(20, 1);
  std::memcpy(wide.data(), buffer.data(), buffer.byteCount());
  EXPECT_EQ(wide.fingerprint(), buffer.fingerprint());
}

TEST(RGBABufferTest, MovedFromBufferReadsTransparent) {
  RGBABuffer buffer(2, 2);
  buffer.fill(OmbrelColor::white);
  RGBABuffer moved = std::move(buffer);
  EXPECT_EQ(moved.pixel(1, 1), (RGBA8{255, 255, 255, 255}));
  // A width of 0 arises from the move, since construction gives at least 1. It puts every
  // coordinate out of range, so pixel() returns transparent.
  EXPECT_EQ(buffer.width(), 0);  // NOLINT(bugprone-use-after-move): documented state
  EXPECT_EQ(buffer.pixel(0, 0), (RGBA8{0, 0, 0, 0}));
}

// An asymmetric 3 x 2 picture: each pixel different, alpha varying.
RGBABuffer asymmetricPicture() {
  RGBABuffer buffer(3, 2);
  const RGBA8 pixels[6] = {{255, 0, 0, 255}, {0, 128, 0, 128},   {0, 0, 255, 255},
                           {10, 10, 10, 20}, {200, 100, 0, 255}, {0, 0, 0, 0}};
  // Copying all 24 bytes at once relies on RGBA8 being four bytes and on rows without padding. No
  // colour exceeds its alpha, so the picture is valid premultiplied data.
  std::memcpy(buffer.data(), pixels, sizeof pixels);
  return buffer;
}

TEST(RGBABufferTest, ImageRoundTripKeepsBytesAndOrientation) {
  const RGBABuffer buffer = asymmetricPicture();
  const auto image = buffer.makeCGImage();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width(), 3);
  EXPECT_EQ(image->height(), 2);
  const auto back = RGBABuffer::fromImage(*image);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->fingerprint(), buffer.fingerprint());
  // The two opposite corners differ, so a flipped or rotated image would show here as well as in
  // the fingerprint.
  EXPECT_EQ(back->pixel(0, 0), buffer.pixel(0, 0));
  EXPECT_EQ(back->pixel(2, 1), buffer.pixel(2, 1));
}

TEST(RGBABufferTest, ImageIsASnapshotOfTheBytes) {
  RGBABuffer buffer = asymmetricPicture();
  const auto image = buffer.makeCGImage();
  ASSERT_TRUE(image.has_value());
  const std::uint64_t before = buffer.fingerprint();
  // Overwriting the buffer after the image is made must not reach the image, which therefore needs
  // bytes of its own.
  buffer.fill(OmbrelColor::black);
  EXPECT_EQ(RGBABuffer::fromImage(*image)->fingerprint(), before);
  // An empty image gives no buffer at all, not a one-pixel one.
  EXPECT_FALSE(RGBABuffer::fromImage(Image()).has_value());
}

TEST(RGBABufferTest, ContextDrawsIntoTheBuffersOwnBytes) {
  const RGBABuffer source = asymmetricPicture();
  // The target starts transparent and has the source's size, so drawing maps pixel to pixel and
  // must reproduce the source bytes exactly. The inner block destroys the context before those
  // bytes are read.
  RGBABuffer target(3, 2);
  {
    auto context = target.makeContext();
    ASSERT_NE(context, nullptr);
    context->drawImage(*source.makeCGImage(), RectF(0, 0, 3, 2));
  }
  EXPECT_EQ(target.fingerprint(), source.fingerprint());
}

}  // namespace
}  // namespace lumatel
