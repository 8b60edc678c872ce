#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

using Pixels = std::vector<std::uint8_t>;

// A 4 x 3 picture in which every pixel differs, so any flip or shift shows.
Pixels asymmetric() {
  Pixels pixels(4 * 3 * 4);
  for (int i = 0; i < 12; ++i) {
    pixels[i * 4 + 0] = static_cast<std::uint8_t>(i * 20);
    pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - i * 20);
    pixels[i * 4 + 2] = static_cast<std::uint8_t>(i * 7);
    pixels[i * 4 + 3] = 255;
  }
  return pixels;
}

Pixels drawn(const std::function<void(BitmapContext&, const Image&)>& draw) {
  const Pixels source = asymmetric();
  const auto image = Image::fromRGBA8Premultiplied(source.data(), 4, 3, 16);
  Pixels target(source.size(), 0);
  auto context = BitmapContext::create(target.data(), 4, 3, 16, BitmapFormat::rgba8Premultiplied);
  draw(*context, *image);
  context.reset();
  return target;
}

std::array<std::uint8_t, 4> at(const Pixels& pixels, int x, int y) {
  std::array<std::uint8_t, 4> out;
  std::memcpy(out.data(), &pixels[(y * 4 + x) * 4], 4);
  return out;
}

TEST(BitmapContextTest, StartsWithTheBottomLeftTransform) {
  Pixels memory(10 * 6 * 4);
  auto context = BitmapContext::create(memory.data(), 10, 6, 40, BitmapFormat::rgba8Premultiplied);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->ctm(), (AffineTransform{1, 0, 0, -1, 0, 6}));
  context->translateBy(0, 6);
  context->scaleBy(1, -1);
  EXPECT_TRUE(context->ctm().isIdentity());
  context->saveGState();
  context->translateBy(3, 4);
  EXPECT_EQ(context->ctm().apply({1, 1}), (PointF{4, 5}));
  context->restoreGState();
  EXPECT_TRUE(context->ctm().isIdentity());
}

TEST(BitmapContextTest, AnImagesFirstRowGoesToTheRectanglesTopInUserSpace) {
  const Pixels source = asymmetric();
  const auto mirrored = [&](const Pixels& pixels) {
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        if (at(pixels, x, y) != at(source, x, 2 - y)) return false;
      }
    }
    return true;
  };
  // With the starting transform user space is y-up, so the picture lands upright: an exact copy.
  EXPECT_EQ(
      drawn([](BitmapContext& c, const Image& image) { c.drawImage(image, RectF(0, 0, 4, 3)); }),
      source);
  // After the flip pair user space is y-down; the first row still goes to the rectangle's
  // maximum y, which is now the last row of memory.
  EXPECT_TRUE(mirrored(drawn([](BitmapContext& c, const Image& image) {
    c.translateBy(0, 3);
    c.scaleBy(1, -1);
    c.drawImage(image, RectF(0, 0, 4, 3));
  })));
  // So code that draws in a flipped space flips once more around the draw, and gets an exact copy.
  EXPECT_EQ(drawn([](BitmapContext& c, const Image& image) {
              c.translateBy(0, 3);
              c.scaleBy(1, -1);
              c.translateBy(0, 3);
              c.scaleBy(1, -1);
              c.drawImage(image, RectF(0, 0, 4, 3));
            }),
            source);
}

TEST(BitmapContextTest, QuarterTurnsAndShiftsAreExact) {
  const Pixels source = asymmetric();
  // Shifted one pixel right and one row down in memory (y-up user space: one unit lower).
  const Pixels shifted =
      drawn([](BitmapContext& c, const Image& image) { c.drawImage(image, RectF(1, -1, 4, 3)); });
  EXPECT_EQ(at(shifted, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  for (int y = 1; y < 3; ++y) {
    for (int x = 1; x < 4; ++x)
      EXPECT_EQ(at(shifted, x, y), at(source, x - 1, y - 1)) << x << "," << y;
  }
  // A half turn about the centre, drawn in place: pixel (x, y) comes from (3 - x, 2 - y).
  const Pixels turned = drawn([](BitmapContext& c, const Image& image) {
    c.translateBy(2, 1.5);
    c.rotateBy(M_PI);
    c.translateBy(-2, -1.5);
    c.drawImage(image, RectF(0, 0, 4, 3));
  });
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(at(turned, x, y), at(source, 3 - x, 2 - y)) << x << "," << y;
  }
}

TEST(BitmapContextTest, ARectangleLowInUserSpaceLandsInTheLastRows) {
  // Bottom-left coordinates: (0, 0, 4, 1) is the last row of memory.
  const Pixels source = asymmetric();
  const Pixels target = drawn([](BitmapContext& c, const Image& image) {
    c.setInterpolationQuality(InterpolationQuality::none);
    c.drawImage(image, RectF(0, 0, 4, 1));
  });
  EXPECT_EQ(at(target, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(target, 0, 2)[3], 255);
}

TEST(BitmapContextTest, GrayImagesMoveExactlyIntoGrayContexts) {
  // 3 x 2 grey picture, every byte different; drawn flipped left to right and shifted.
  const Pixels source{10, 20, 30, 40, 50, 60};
  const auto image = Image::fromGray8(source.data(), 3, 2, 3);
  Pixels target(4 * 2, 7);
  auto context = BitmapContext::create(target.data(), 4, 2, 4, BitmapFormat::gray8);
  context->translateBy(0, 2);
  context->scaleBy(1, -1);  // y down
  context->translateBy(4, 0);
  context->scaleBy(-1, 1);  // x mirrored: user x = 4 - memory x
  context->translateBy(0, 2);
  context->scaleBy(1, -1);  // upright again for the picture
  context->drawImage(*image, RectF(0, 0, 3, 2));
  context.reset();
  EXPECT_EQ(target, (Pixels{7, 30, 20, 10, 7, 60, 50, 40}));
}

TEST(BitmapContextTest, InterpolationNoneSamplesNearestAndHighBlends) {
  // A black and a white pixel stretched to four: nearest keeps two of each, high blends the
  // middle two.
  const Pixels source{0, 0, 0, 255, 255, 255, 255, 255};
  const auto image = Image::fromRGBA8Premultiplied(source.data(), 2, 1, 8);
  for (auto quality : {InterpolationQuality::none, InterpolationQuality::high}) {
    Pixels target(4 * 4, 0);
    auto context = BitmapContext::create(target.data(), 4, 1, 16, BitmapFormat::rgba8Premultiplied);
    context->setInterpolationQuality(quality);
    context->drawImage(*image, RectF(0, 0, 4, 1));
    context.reset();
    if (quality == InterpolationQuality::none) {
      EXPECT_EQ(target[1 * 4], 0);
      EXPECT_EQ(target[2 * 4], 255);
    } else {
      EXPECT_GT(target[1 * 4], 20);
      EXPECT_LT(target[2 * 4], 235);
    }
    EXPECT_EQ(target[3], 255);
  }
}

TEST(BitmapContextTest, FractionalMovesBlendNeighboursWithHighInterpolation) {
  // Four pixels of alpha 200 moved right by a quarter pixel: every pixel takes three quarters
  // of its own column and a quarter of the one to its left; the edges fade into transparency.
  struct Case {
    double shift;
    std::array<int, 6> green;
    std::array<int, 6> alpha;
  };
  const Case cases[] = {
      {0.25, {0, 45, 105, 165, 45, 0}, {150, 200, 200, 200, 50, 0}},
      {0.5, {0, 30, 90, 150, 90, 0}, {100, 200, 200, 200, 100, 0}},
      {-0.5, {30, 90, 150, 90, 0, 0}, {200, 200, 200, 100, 0, 0}},
  };
  Pixels source(4 * 4, 0);
  for (int x = 0; x < 4; ++x) {
    source[x * 4] = 200;
    source[x * 4 + 1] = static_cast<std::uint8_t>(x * 60);
    source[x * 4 + 3] = 200;
  }
  const auto image = Image::fromRGBA8Premultiplied(source.data(), 4, 1, 16);
  for (const Case& c : cases) {
    Pixels target(6 * 4, 0);
    auto context = BitmapContext::create(target.data(), 6, 1, 24, BitmapFormat::rgba8Premultiplied);
    context->translateBy(c.shift, 0);
    context->drawImage(*image, RectF(0, 0, 4, 1));
    context.reset();
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(target[x * 4 + 1], c.green[static_cast<std::size_t>(x)]) << c.shift << " " << x;
      EXPECT_EQ(target[x * 4 + 3], c.alpha[static_cast<std::size_t>(x)]) << c.shift << " " << x;
    }
  }
}

TEST(BitmapContextTest, HighQualityReductionAveragesEveryPixel) {
  // Columns repeat white, black, black, black; a quarter-width reduction is a quarter grey.
  // Sampling alone would land between the black columns and give black.
  Pixels source(8 * 2 * 4, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t v = x % 4 == 0 ? 255 : 0;
      std::uint8_t* p = &source[(y * 8 + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  const auto image = Image::fromRGBA8Premultiplied(source.data(), 8, 2, 32);
  Pixels target(2 * 2 * 4, 0);
  auto context = BitmapContext::create(target.data(), 2, 2, 8, BitmapFormat::rgba8Premultiplied);
  context->drawImage(*image, RectF(0, 0, 2, 2));
  context.reset();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(target[i * 4], 64, 2) << "pixel " << i;
    EXPECT_EQ(target[i * 4 + 3], 255) << "pixel " << i;
  }
}

// A red picture over the middle of a green one's memory; drawn squashed nearly flat, no green
// may reach the drawing, whatever the filter reads near the picture's edges.
TEST(BitmapContextTest, TransformedDrawsReadOnlyThePicturesOwnPixels) {
  auto parent = std::make_shared<Pixels>(24 * 24 * 4);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool red = x >= 2 && x < 22 && y >= 2 && y < 22;
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(red ? 200 : 0),
                                     static_cast<std::uint8_t>(red ? 0 : 255), 0, 255};
      std::memcpy(&(*parent)[(y * 24 + x) * 4], pixel, 4);
    }
  }
  const auto window =
      Image::overRGBA8Premultiplied(parent->data() + (2 * 24 + 2) * 4, 20, 20, 96, parent);
  ASSERT_TRUE(window.has_value());
  for (const double squash : {-0.0204, 0.0204, -0.05, 0.3}) {
    Pixels target(3 * 2 * 4, 0);
    auto context = BitmapContext::create(target.data(), 3, 2, 12, BitmapFormat::rgba8Premultiplied);
    context->translateBy(0, 2);
    context->scaleBy(1, -1);
    // The picture's own placement, undone, then the squashing map from picture to memory.
    const AffineTransform placement{1, 0, 0, -1, 0, 20};
    context->concatCTM(placement.concatenating({1, 0, -1.0204, squash, -5, 1}));
    context->setInterpolationQuality(InterpolationQuality::high);
    context->drawImage(*window, RectF(0, 0, 20, 20));
    context.reset();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(target[i * 4 + 1], 0) << squash << " pixel " << i;
  }
}

TEST(BitmapContextTest, ImagesOverBorrowedPixelsKeepTheirOwnerAlive) {
  auto pixels = std::make_shared<const Pixels>(asymmetric());
  const std::uint8_t* data = pixels->data();
  auto image = Image::overRGBA8Premultiplied(data, 4, 3, 16, pixels);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(toQImage(*image).constBits(), data);
  std::weak_ptr<const Pixels> watch = pixels;
  pixels.reset();
  EXPECT_FALSE(watch.expired()) << "the image keeps its pixels";
  const Pixels drawn = [&] {
    Pixels target(4 * 3 * 4, 0);
    auto context = BitmapContext::create(target.data(), 4, 3, 16, BitmapFormat::rgba8Premultiplied);
    context->drawImage(*image, RectF(0, 0, 4, 3));
    return target;
  }();
  EXPECT_EQ(drawn, asymmetric());
  image.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(Image::overRGBA8Premultiplied(data, 0, 3, 16, nullptr).has_value());
}

TEST(BitmapContextTest, RefusesMemoryThatCannotBackIt) {
  Pixels memory(16);
  EXPECT_EQ(BitmapContext::create(nullptr, 2, 2, 8, BitmapFormat::rgba8Premultiplied), nullptr);
  EXPECT_EQ(BitmapContext::create(memory.data(), 0, 2, 8, BitmapFormat::rgba8Premultiplied),
            nullptr);
  EXPECT_EQ(BitmapContext::create(memory.data(), 2, 2, 4, BitmapFormat::rgba8Premultiplied),
            nullptr);
  EXPECT_NE(BitmapContext::create(memory.data(), 4, 4, 4, BitmapFormat::gray8), nullptr);
  EXPECT_FALSE(Image::fromRGBA8Premultiplied(memory.data(), 0, 1, 4).has_value());
}

}  // namespace
}  // namespace lumatel
