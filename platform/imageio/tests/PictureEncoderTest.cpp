/*
 * Encodes small images and checks the files by reading their bytes, comparing their sizes or
 * decoding them again, and also tests shrinking by area. The round trips use the decoder of the
 * same library, so a failed comparison may lie on either side. Colours read back are
 * premultiplied, which matters once a pixel is translucent.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/QtInterop.h"
#include "platform/imageio/ImageShrinking.h"
#include "platform/imageio/PictureEncoder.h"
#include "platform/imageio/tests/PictureFixtures.h"

namespace lumatel::imageio {
namespace {

using namespace fixtures;

// Converting here lets the tests draw in whichever QImage format suits them. Opaque RGB32 pictures
// gain an alpha of 255, so the encoder has to find out from the pixels that they are opaque.
Image imageOf(const QImage& image) {
  return imageFromQImage(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

TEST(PictureEncoderTest, RefusesWhatItCannotWrite) {
  const Image image = imageOf(quadrants(8, 8));
  PictureProperties packBits;
  // 32773 is TIFF's PackBits, not one of the two schemes tested below. The four calls fail for one
  // reason each: a GIF type, a type that is not the JPEG identifier public.jpeg, an empty image,
  // and this compression.
  packBits.tiffCompression = 32773;
  EXPECT_FALSE(encodePicture(image, "com.compuserve.gif", {}));
  EXPECT_FALSE(encodePicture(image, "public.jpg", {}));
  EXPECT_FALSE(encodePicture(Image(), kPngType, {}));
  EXPECT_FALSE(encodePicture(image, kTiffType, packBits));
}

TEST(PictureEncoderTest, OpaquePicturesAreWrittenWithoutAlpha) {
  QImage translucent = quadrants(8, 8);
  translucent.setPixelColor(3, 3, QColor(10, 20, 30, 40));
  // The colour type in the PNG header: 2 is RGB, 6 is RGB with alpha.
  const auto colourType = [](const QImage& image) {
    const Bytes png = encodePicture(imageOf(image), kPngType, {}).value();
    // Counted from the chunk's name: 4 bytes of name, 4 of width, 4 of height and 1 of bit depth
    // put the colour type at 13.
    return png[find(png, "IHDR") + 13];
  };
  EXPECT_EQ(colourType(quadrants(8, 8)), 2);
  // One translucent pixel among 64 is enough to keep the alpha channel.
  EXPECT_EQ(colourType(translucent), 6);
  const Decoded back = decoded(encodePicture(imageOf(translucent), kPngType, {}).value());
  ASSERT_TRUE(back.ok());
  // 10, 20 and 30 times 40 / 255 are 1.6, 3.1 and 4.7, rounded to 2, 3 and 5. PNG stores straight
  // colours, so one level is allowed for the conversion there and back.
  EXPECT_LE(colourDistance(back.pixel(3, 3), QColor(2, 3, 5, 40)), 1);  // premultiplied
}

TEST(PictureEncoderTest, TiffCompressionIsNoneOrLzw) {
  QImage grey(64, 64, QImage::Format_RGB32);
  grey.fill(QColor(90, 90, 90));  // a new QImage's pixels are not initialised
  const Image flat = imageOf(grey);
  PictureProperties none, lzw;
  none.tiffCompression = 1;
  lzw.tiffCompression = 5;
  const Bytes plain = encodePicture(flat, kTiffType, none).value();
  const Bytes packed = encodePicture(flat, kTiffType, lzw).value();
  // Equal sizes show that an unset compression behaves like 1, no compression.
  EXPECT_EQ(plain.size(), encodePicture(flat, kTiffType, {}).value().size());
  EXPECT_LT(packed.size() * 4, plain.size());
  const Decoded a = decoded(plain), b = decoded(packed);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST(PictureEncoderTest, LossyQualityTradesSizeForFidelity) {
  // Smooth colour with fine grain, as in a photo.
  QImage detailed(96, 64, QImage::Format_RGB32);
  std::uint32_t seed = 7;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top four bits minus 8 give a grain of -8 to 7. The three channels share it, so it
      // varies brightness rather than hue.
      const int grain = static_cast<int>(seed >> 28) - 8;
      detailed.setPixelColor(
          x, y,
          QColor(std::clamp(60 + x + grain, 0, 255), std::clamp(200 - y * 2 + grain, 0, 255),
                 std::clamp(90 + (x + y) / 2 + grain, 0, 255)));
    }
  }
  for (const std::string_view type : {kJpegType, kHeicType}) {
    SCOPED_TRACE(std::string(type));
    PictureProperties low, high;
    low.lossyCompressionQuality = 0.1;
    high.lossyCompressionQuality = 1.0;
    const Bytes small = encodePicture(imageOf(detailed), type, low).value();
    const Bytes large = encodePicture(imageOf(detailed), type, high).value();
    EXPECT_LT(small.size() * 2, large.size());
    const Decoded fine = decoded(large);
    ASSERT_TRUE(fine.ok());
    double error = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 96; ++x)
        error += colourDistance(fine.pixel(x, y), detailed.pixelColor(x, y));
    }
    // The limit applies to the mean over all pixels, so single pixels may be further off.
    EXPECT_LE(error / (96 * 64), 3);
  }
}

TEST(PictureEncoderTest, HeicKeepsOddAndTinySizes) {
  // HEVC codes whole blocks, so such sizes have to be padded for coding and cropped again on
  // reading. At 1 × 1 nearly the whole block is padding.
  for (const QSize size : {QSize(1, 1), QSize(33, 17), QSize(7, 130)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    const std::optional<Bytes> heic =
        encodePicture(imageOf(quadrants(size.width(), size.height())), kHeicType, {});
    ASSERT_TRUE(heic);
    const Decoded d = decoded(*heic);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.width, size.width());
    EXPECT_EQ(d.height, size.height());
    // The expected corner is asked of quadrants() and not assumed to be kTopLeft, since a single
    // pixel cannot hold four quadrants.
    const QColor corner = quadrants(size.width(), size.height()).pixelColor(0, 0);
    EXPECT_LE(colourDistance(d.pixel(0, 0), corner), 12) << describe(d.pixel(0, 0));
  }
}

TEST(PictureEncoderTest, GreyImagesAreWritten) {
  const std::vector<std::uint8_t> grey(16 * 8, 90);
  const Image image = Image::fromGray8(grey.data(), 16, 8, 16).value();
  for (const std::string_view type : {kJpegType, kPngType, kTiffType, kHeicType}) {
    SCOPED_TRACE(std::string(type));
    const std::optional<Bytes> bytes = encodePicture(image, type, {});
    ASSERT_TRUE(bytes);
    const Decoded d = decoded(*bytes);
    ASSERT_TRUE(d.ok());
    EXPECT_LE(colourDistance(d.pixel(5, 5), QColor(90, 90, 90)), 2) << describe(d.pixel(5, 5));
  }
}

TEST(PictureEncoderTest, ShrinkingAveragesAreas) {
  // One white pixel in sixteen: an average gives a sixteenth of white, a sample gives all
  // or nothing.
  QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
  image.fill(Qt::black);
  image.setPixelColor(1, 2, Qt::white);
  const std::optional<Image> shrunk = shrinkImage(imageOf(image), 1, 1);
  ASSERT_TRUE(shrunk);
  const QImage pixels = toQImage(*shrunk);
  EXPECT_EQ(pixels.format(), QImage::Format_RGBA8888_Premultiplied);
  // 255 / 16 is 15.94, so 16 is expected, with one level for rounding.
  EXPECT_NEAR(pixels.pixelColor(0, 0).red(), 16, 1);
  // An empty source and a target side of 0 both yield no image.
  EXPECT_FALSE(shrinkImage(Image(), 1, 1));
  EXPECT_FALSE(shrinkImage(imageOf(image), 0, 1));
}

}  // namespace
}  // namespace lumatel::imageio
