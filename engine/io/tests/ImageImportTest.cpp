/*
 * Checks how encoded pictures, photos and PSD files become a premultiplied buffer with a
 * resolution. Most inputs are made on the spot, by ImageExport from a computed sample or by the
 * PSD fixture, and some are then altered byte by byte. ImageImport has two entrances: decode
 * returns nothing for a picture it refuses, and decodeOrThrow gives the reason as an ExportError.
 * The tests use the first to see whether a picture opens and the second to see why not.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "engine/io/tests/PsdFixture.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Smooth colours, and on the right half (when asked) a falling alpha.
RGBABuffer samplePicture(int width, int height, bool translucent) {
  RGBABuffer buffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Alpha drops by 9 per column from the middle: a width of 40 ends at 255 - 19 x 9 = 84. It
      // would fall below 0 from the 29th column after the middle, so translucent samples must stay
      // narrow, at most 58 wide.
      const int alpha = translucent && x >= width / 2 ? 255 - (x - width / 2) * 9 : 255;
      // These stay within a byte for the small samples. In the 30,000-pixel ones they wrap in the
      // cast, which does no harm because only the size is checked there.
      const int straight[3] = {40 + x * 4, 200 - y * 5, 100 + x + y};
      std::uint8_t* p = buffer.row(y) + x * 4;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>((straight[c] * alpha + 127) / 255);
      p[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return buffer;
}

Bytes encoded(const RGBABuffer& buffer, std::string_view type, ImageProperties properties = {}) {
  // value() throws if the encoder gives nothing, so a failed export cannot pass for a failed
  // import.
  return ImageExport::encode(buffer.makeCGImage().value(), type, properties).value();
}

// Walks the bytes of the first buffer, so the second must be at least as large; the caller asserts
// width and height beforehand.
int largestDifference(const RGBABuffer& a, const RGBABuffer& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.byteCount(); ++i)
    worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
  return worst;
}

TEST(ImageImportTest, EveryWrittenFormatOpensAgain) {
  struct Case {
    const char* name;
    std::string_view type;
    bool translucent;
    int tolerance;
  };
  // The tolerance is the largest difference allowed in one byte. JPEG and HEIC lose detail, hence
  // 12. PNG stores straight colour, so translucent pixels are divided by alpha and multiplied
  // again, which may shift a value by 1. JPEG has no alpha and gets no translucent case.
  const Case cases[] = {
      {"JPEG", imageio::kJpegType, false, 12},
      {"PNG", imageio::kPngType, false, 0},
      {"PNG translucent", imageio::kPngType, true, 1},
      {"TIFF translucent", imageio::kTiffType, true, 0},
      {"HEIC", imageio::kHeicType, false, 12},
      {"HEIC translucent", imageio::kHeicType, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RGBABuffer original = samplePicture(40, 30, c.translucent);
    ImageProperties properties;
    properties.dpiWidth = 300;
    properties.dpiHeight = 300;
    properties.lossyCompressionQuality = 0.9;
    const std::optional<ImportedPicture> back =
        ImageImport::decode(encoded(original, c.type, properties));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->buffer.width(), 40);
    ASSERT_EQ(back->buffer.height(), 30);
    EXPECT_DOUBLE_EQ(back->dpi, 300);
    EXPECT_LE(largestDifference(back->buffer, original), c.tolerance);
  }
}

TEST(ImageImportTest, MissingOrZeroResolutionIs72) {
  Bytes jpeg = encoded(samplePicture(8, 8, false), imageio::kJpegType);
  // The JFIF segment Qt writes first: units at byte 13, horizontal density at 14 and 15.
  ASSERT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
  struct Case {
    const char* name;
    std::uint8_t units;
    std::uint16_t density;
    double dpi;
  };
  // Units 1 means dots per inch. With units 0 the density is only a ratio of width to height, so
  // it must not be taken as 1 dpi; a density of 0 is equally useless. Both fall back to 72.
  const Case cases[] = {
      {"recorded", 1, 240, 240},
      {"aspect ratio only", 0, 1, 72},
      {"zero", 1, 0, 72},
  };
  for (const Case& c : cases) {
    // Every case overwrites all three bytes, high byte of the density first, so nothing carries
    // over from the case before.
    jpeg[13] = c.units;
    jpeg[14] = static_cast<std::uint8_t>(c.density >> 8);
    jpeg[15] = static_cast<std::uint8_t>(c.density);
    const std::optional<ImportedPicture> picture = ImageImport::decode(jpeg);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_DOUBLE_EQ(picture->dpi, c.dpi) << c.name;
  }
  EXPECT_DOUBLE_EQ(ImageImport::decode(encoded(samplePicture(8, 8, false), imageio::kPngType))->dpi,
                   72);
}

TEST(ImageImportTest, PicturesOverThirtyThousandPixelsASideAreTooLarge) {
  struct Case {
    int width, height;
    bool opens;
  };
  // The limit includes 30,000 itself and applies to each side separately. The other side is 1 to
  // keep the buffers small, about 120,000 bytes.
  const Case cases[] = {{30000, 1, true}, {1, 30000, true}, {30001, 1, false}, {1, 30001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Bytes png = encoded(samplePicture(c.width, c.height, false), imageio::kPngType);
    const std::optional<ImportedPicture> picture = ImageImport::decode(png);
    EXPECT_EQ(picture.has_value(), c.opens);
    if (c.opens) {
      EXPECT_EQ(picture->buffer.width(), c.width);
      continue;
    }
    // decode answers a picture that is too large and an unreadable one alike, so the reason has to
    // come from decodeOrThrow.
    try {
      ImageImport::decodeOrThrow(png);
      ADD_FAILURE() << "opened";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.kind(), ExportError::Kind::tooLarge);
      EXPECT_STREQ(error.what(),
                   "This picture is larger than Lumatel can open (30,000 × 30,000 pixels).");
    }
  }
}

TEST(ImageImportTest, WhatIsNoPictureCannotBeRead) {
  const Bytes png = encoded(samplePicture(16, 16, false), imageio::kPngType);
  const std::string text = "GIF89a is how this line starts, but it is text.";
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The text begins with a real GIF signature, so matching the first bytes is not enough. Half a
  // PNG has a valid header with its size, yet must be refused and not opened with the rest blank.
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"cut short", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ImageImport::decode(c.bytes));
    try {
      ImageImport::decodeOrThrow(c.bytes);
      ADD_FAILURE() << "opened";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.kind(), ExportError::Kind::cannotRead);
    }
  }
}

TEST(ImageImportTest, RealPhotosOpen) {
  LUMATEL_REQUIRE_SHARED_DATA(dir, "photos");
  struct Case {
    const char* file;
    int width, height;
    double dpi;
  };
  // The portrait records 96 dpi; the landscape records only an aspect ratio.
  const Case cases[] = {
      {"grace_hopper.jpg", 512, 600, 96},
      {"picosdeeuropa_by_Aitzol_Berasategi.jpg", 3264, 2448, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<unsigned char> bytes = testing::readFile(dir / c.file);
    const std::optional<ImportedPicture> photo = ImageImport::decode(bytes);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->buffer.width(), c.width);
    EXPECT_EQ(photo->buffer.height(), c.height);
    EXPECT_DOUBLE_EQ(photo->dpi, c.dpi);
    // JPEG carries no alpha, so the decoder has to fill it in as opaque.
    EXPECT_EQ(photo->buffer.pixel(c.width / 2, c.height / 2)[3], 255);
  }
}

// PSD files decode as their merged picture, whatever their layers hold.
TEST(ImageImportTest, PsdFilesDecodeAsTheirMergedPicture) {
  // Takes the file by value, so the caller's fixture keeps its state. The merged picture is a
  // two-byte compression code, 0 for raw, followed by one plane per channel: 16 bytes each for 4 x
  // 4 pixels, in the order red, green, blue, alpha.
  const auto withMerged = [](psdfixture::File file) {
    file.channels = 4;
    file.merged = {0, 0};
    for (std::uint8_t value : {200, 100, 50, 128}) file.merged.insert(file.merged.end(), 16, value);
    return file;
  };
  psdfixture::File zipLayers;
  zipLayers.records.push_back(psdfixture::Record::color(0, 0, 4, 4, 1, 2, 3));
  // The second byte is the low half of the channel's compression code, and 2 stands for ZIP. The
  // layers become unreadable for this case while the merged picture stays raw.
  for (psdfixture::Channel& channel : zipLayers.records[0].channels) channel.data[1] = 2;
  psdfixture::File damagedRecord;
  damagedRecord.records.push_back(psdfixture::Record::color(0, 0, 4, 4, 1, 2, 3));
  damagedRecord.records[0].signature = "XXXX";
  psdfixture::File zipPicture = withMerged({});
  zipPicture.merged[1] = 2;
  psdfixture::File tall = withMerged({});
  // Only the stated height changes; the planes still hold 16 bytes each. The size must therefore
  // be judged before the data is read, or this would be reported as cannotRead instead of
  // tooLarge.
  tall.height = 40000;
  psdfixture::File resolution = withMerged({});
  resolution.dpi = 300;

  const struct {
    std::string name;
    Bytes bytes;
    bool opens;
    // The refusal is compared only where opens is false; for the others {} merely fills the field.
    ExportError::Kind refusal;
  } cases[] = {
      {"ZIP-compressed layers", withMerged(zipLayers).build(), true, {}},
      {"a damaged layer record", withMerged(damagedRecord).build(), true, {}},
      {"with a resolution", resolution.build(), true, {}},
      {"a ZIP-compressed picture", zipPicture.build(), false, ExportError::Kind::cannotRead},
      {"40,000 pixels high", tall.build(), false, ExportError::Kind::tooLarge},
      {"8BPS and junk", Bytes{'8', 'B', 'P', 'S', 9, 9}, false, ExportError::Kind::cannotRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ImportedPicture> picture = ImageImport::decode(c.bytes);
    ASSERT_EQ(picture.has_value(), c.opens);
    if (c.opens) {
      EXPECT_EQ(picture->buffer.width(), 4);
      // The file stores straight colour and the buffer premultiplied: 200 x 128 / 255 = 100.4
      // gives 100, and 100 and 50 give 50 and 25. Seeing these values also proves that the layer's
      // own colour, 1, 2, 3, was not used.
      EXPECT_EQ(picture->buffer.pixel(3, 3), (RGBA8{100, 50, 25, 128}));
      EXPECT_EQ(picture->dpi, c.name == "with a resolution" ? 300 : 72);
      continue;
    }
    try {
      ImageImport::decodeOrThrow(c.bytes);
      ADD_FAILURE() << "opened";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.kind(), c.refusal);
    }
  }
}

}  // namespace
}  // namespace lumatel
