#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel {
namespace {

TEST(RGBABufferTest, SizeIsAtLeastOnePixelAndZeroed) {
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
  EXPECT_THROW(RGBABuffer(std::numeric_limits<std::int64_t>::max(), 2), PixelSizeError);
}

TEST(RGBABufferTest, PixelReadsOutsideAreTransparent) {
  RGBABuffer buffer(4, 2);
  buffer.fill(OmbrelColor(1, 0, 0, 1));
  EXPECT_EQ(buffer.pixel(3, 1), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(buffer.pixel(-1, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(buffer.pixel(4, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(buffer.pixel(0, 2), (RGBA8{0, 0, 0, 0}));
}

TEST(RGBABufferTest, FillStoresRoundedPremultipliedBytes) {
  struct Case {
    OmbrelColor color;
    RGBA8 bytes;
  };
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

TEST(RGBABufferTest, CopyAndFingerprint) {
  RGBABuffer buffer(5, 4);
  buffer.fill(OmbrelColor(0.2, 0.4, 0.6, 1));
  RGBABuffer copy = buffer.copy();
  EXPECT_NE(copy.data(), buffer.data());
  EXPECT_EQ(copy.fingerprint(), buffer.fingerprint());
  EXPECT_EQ(buffer.fingerprint(), OmbrelEngine::fnv(buffer.data(), buffer.byteCount()));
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
  EXPECT_EQ(buffer.width(), 0);  // NOLINT(bugprone-use-after-move): documented state
  EXPECT_EQ(buffer.pixel(0, 0), (RGBA8{0, 0, 0, 0}));
}

// An asymmetric 3 x 2 picture: each pixel different, alpha varying.
RGBABuffer asymmetricPicture() {
  RGBABuffer buffer(3, 2);
  const RGBA8 pixels[6] = {{255, 0, 0, 255}, {0, 128, 0, 128},   {0, 0, 255, 255},
                           {10, 10, 10, 20}, {200, 100, 0, 255}, {0, 0, 0, 0}};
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
  EXPECT_EQ(back->pixel(0, 0), buffer.pixel(0, 0));
  EXPECT_EQ(back->pixel(2, 1), buffer.pixel(2, 1));
}

TEST(RGBABufferTest, ImageIsASnapshotOfTheBytes) {
  RGBABuffer buffer = asymmetricPicture();
  const auto image = buffer.makeCGImage();
  ASSERT_TRUE(image.has_value());
  const std::uint64_t before = buffer.fingerprint();
  buffer.fill(OmbrelColor::black);
  EXPECT_EQ(RGBABuffer::fromImage(*image)->fingerprint(), before);
  EXPECT_FALSE(RGBABuffer::fromImage(Image()).has_value());
}

TEST(RGBABufferTest, ContextDrawsIntoTheBuffersOwnBytes) {
  const RGBABuffer source = asymmetricPicture();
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
