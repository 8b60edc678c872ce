/*
 * Checks how pictures leave the program: encoding to a file type, PNG data with a resolution,
 * shrinking to a largest side, and flattening onto an opaque background. Several tests read the
 * result back through ImageImport or RGBABuffer and compare pixels, so they depend on that
 * direction working too. Encoding reports failure by returning nothing, while ExportError carries
 * the texts meant for the user.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"

namespace lumatel {
namespace {

Image opaqueImage(int width, int height, const OmbrelColor& color) {
  RGBABuffer buffer(width, height);
  buffer.fill(color);
  return buffer.makeCGImage().value();
}

TEST(ImageExportTest, ErrorsSayWhatFailed) {
  struct Case {
    ExportError error;
    ExportError::Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {ExportError::cannotEncode("HEIC"), ExportError::Kind::cannotEncode,
       "The picture could not be saved as HEIC."},
      {ExportError::cannotRead(), ExportError::Kind::cannotRead,
       "This picture could not be opened. It may be damaged or in a format the system cannot "
       "read."},
      {ExportError::tooLarge(), ExportError::Kind::tooLarge,
       "This picture is larger than Lumatel can open (30,000 × 30,000 pixels)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_STREQ(c.error.what(), c.message);
  }
  EXPECT_EQ(ExportError::cannotEncode("TIFF").formatName(), "TIFF");
}

TEST(ImageExportTest, LossyQualityIsClampedBeforeWriting) {
  struct Case {
    double given, written;
  };
  // Quality is held between 0.05 and 1. NaN needs its own care, since its comparisons are all
  // false and an ordinary clamp would let it through; it has to end at 0.05.
  const Case cases[] = {{0, 0.05},
                        {-3, 0.05},
                        {std::nan(""), 0.05},
                        {0.05, 0.05},
                        {0.5, 0.5},
                        {1, 1},
                        {2, 1},
                        {std::numeric_limits<double>::infinity(), 1}};
  // Varied colours make the quality visible in the bytes, which the last comparison of 0.05
  // against 1 relies on.
  RGBABuffer detail(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = detail.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 8);
      p[1] = static_cast<std::uint8_t>((x * y) & 255);
      p[2] = static_cast<std::uint8_t>(y * 8);
      p[3] = 255;
    }
  }
  const Image image = detail.makeCGImage().value();
  const auto jpegAt = [&](double quality) {
    ImageProperties properties;
    properties.lossyCompressionQuality = quality;
    return ImageExport::encode(image, imageio::kJpegType, properties).value();
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageExport::clampedQuality(c.given), c.written) << c.given;
    // The first check tests the clamp alone; the second shows that encode applies it, as both
    // qualities give byte-identical files.
    EXPECT_EQ(jpegAt(c.given), jpegAt(c.written)) << c.given;
  }
  EXPECT_NE(jpegAt(0.05), jpegAt(1));
}

TEST(ImageExportTest, TypesTheSystemCannotWriteGiveNothing) {
  const Image image = opaqueImage(4, 4, OmbrelColor::white);
  EXPECT_FALSE(ImageExport::encode(image, "com.compuserve.gif", {}));
  EXPECT_FALSE(ImageExport::encode(image, "", {}));
  EXPECT_TRUE(ImageExport::encode(image, imageio::kPngType, {}));
}

TEST(ImageExportTest, PngDataRecordsTheResolution) {
  // Both a missing image and an empty one give no data, so callers can pass on a failed rendering
  // unchecked.
  EXPECT_FALSE(ImageExport::pngData(std::nullopt, 144));
  EXPECT_FALSE(ImageExport::pngData(Image(), 144));
  for (const double dpi : {144.0, 72.0, 300.0}) {
    const auto png = ImageExport::pngData(opaqueImage(6, 4, OmbrelColor(1, 0, 0, 1)), dpi);
    ASSERT_TRUE(png);
    const std::optional<ImportedPicture> back = ImageImport::decode(*png);
    ASSERT_TRUE(back);
    // PNG's own density field holds whole pixels per metre: 72 dpi becomes 2835, which converts
    // back to about 72.009. The exact comparison therefore also demands that the round value is
    // recovered.
    EXPECT_DOUBLE_EQ(back->dpi, dpi);
    EXPECT_EQ(back->buffer.pixel(5, 3), (RGBA8{255, 0, 0, 255}));
  }
}

TEST(ImageExportTest, ScaledOnlyShrinksAndTruncates) {
  struct Case {
    int width, height, maxSide;
    int scaledWidth, scaledHeight;
  };
  // The longer side becomes maxSide and the other is truncated but never below 1: 333 x 100 / 999
  // = 33.3 gives 33, and 3 x 320 / 1000 = 0.96 gives 1 instead of 0. A limit of 0 still yields one
  // pixel, and a picture that already fits keeps its size.
  const Case cases[] = {
      {1000, 500, 320, 320, 160}, {500, 1000, 320, 160, 320}, {1000, 3, 320, 320, 1},
      {200, 100, 320, 200, 100},  {320, 10, 320, 320, 10},    {999, 333, 100, 100, 33},
      {64, 64, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " +
                 std::to_string(c.maxSide));
    const Image image = opaqueImage(c.width, c.height, OmbrelColor(0.2, 0.4, 0.6, 1));
    const Image small = ImageExport::scaled(image, c.maxSide);
    EXPECT_EQ(small.width(), c.scaledWidth);
    EXPECT_EQ(small.height(), c.scaledHeight);
    if (c.scaledWidth == c.width && c.scaledHeight == c.height) {
      // The same impl pointer means no copy was made when there was nothing to shrink.
      EXPECT_EQ(small.impl(), image.impl()) << "the image itself";
    } else {
      const std::optional<RGBABuffer> pixels = RGBABuffer::fromImage(small);
      ASSERT_TRUE(pixels);
      // A uniform colour must survive the scaling up to the corner: 0.2, 0.4 and 0.6 of 255 are
      // 51, 102 and 153. A filter that mixed in clear pixels at the edge would change it.
      EXPECT_EQ(pixels->pixel(0, 0), (RGBA8{51, 102, 153, 255}));
    }
  }
}

// A colour as stored data may hold it: components are not clamped.
OmbrelColor storedColor(double r, double g, double b, double a) {
  OmbrelColor color;
  color.r = r;
  color.g = g;
  color.b = b;
  color.a = a;
  return color;
}

TEST(ImageExportTest, OnBackgroundLaysThePictureOverAnOpaqueColour) {
  struct Case {
    const char* name;
    RGBA8 pixel;  // premultiplied
    OmbrelColor background;
    RGBA8 result;
  };
  // Each result is the premultiplied colour plus the background x (255 - alpha) / 255: half red
  // over white gives 128 + 127 = 255 in red and 127 in green and blue. The background's own alpha
  // is ignored, and its components are brought into range first, so 2, -1 and 0.5 count as 255, 0
  // and 128.
  const Case cases[] = {
      {"clear over blue with no alpha", {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 255, 255}},
      {"half red over white", {128, 0, 0, 128}, OmbrelColor::white, {255, 127, 127, 255}},
      {"opaque stays", {10, 20, 30, 255}, OmbrelColor::white, {10, 20, 30, 255}},
      {"out-of-range colour", {0, 0, 0, 0}, storedColor(2, -1, 0.5, 0), {255, 0, 128, 255}},
  };
  for (const Case& c : cases) {
    RGBABuffer buffer(3, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) std::copy(c.pixel.begin(), c.pixel.end(), buffer.row(y) + x * 4);
    }
    const std::optional<Image> laid = ImageExport::onBackground(buffer, c.background);
    ASSERT_TRUE(laid) << c.name;
    const std::optional<RGBABuffer> pixels = RGBABuffer::fromImage(*laid);
    ASSERT_TRUE(pixels) << c.name;
    EXPECT_EQ(pixels->pixel(2, 1), c.result) << c.name;
  }
}

}  // namespace
}  // namespace lumatel
