/*
 * Tests exporting a document as JPEG, PNG, TIFF or HEIC, from the option values to the finished
 * bytes. The central test exports a half-empty picture, compares the bytes with the same picture
 * encoded directly through ImageExport where no resampling is involved, then decodes them to check
 * size, resolution and the empty half. Around it stand tests of the format table, the scaled size,
 * strict option decoding, the size limits and the promise that exporting leaves the document
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "engine/io/PhotoExport.h"
#include "engine/io/tests/PsdWriteFixtures.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 20 x 10 at 300 dpi: an opaque pattern on the left half, nothing on the right.
std::shared_ptr<LumatelDocument> halfCoveredDocument() {
  const TileGrid grid(20, 10);
  return testing::documentOf(20, 10, {testing::patternLayer("Left", grid, {0, 0, 10, 10})}, 300);
}

// The default arguments repeat the defaults of PhotoExportOptions that the JSON test pins (scale
// 1, quality 0.9, white), so a call naming only the format behaves like a fresh options object.
PhotoExportOptions optionsOf(PhotoExportFormat format, double scale = 1, double quality = 0.9,
                             RGBA background = RGBA::white) {
  PhotoExportOptions options(format);
  options.scale = scale;
  options.quality = quality;
  options.background = background;
  return options;
}

// Fields not passed stay unset, so each directly encoded picture carries only the properties its
// format is expected to receive. An extra one could change the bytes and spoil the comparison.
ImageProperties propertiesOf(double dpi, std::optional<double> quality = std::nullopt,
                             std::optional<int> tiffCompression = std::nullopt) {
  ImageProperties properties;
  properties.dpiWidth = dpi;
  properties.dpiHeight = dpi;
  properties.lossyCompressionQuality = quality;
  properties.tiffCompression = tiffCompression;
  return properties;
}

TEST(PhotoExportTest, FormatsAndWhatTheyHold) {
  struct Case {
    PhotoExportFormat format;
    const char *id, *name, *extension;
    std::string_view uti;
    bool quality, transparency;
  };
  // Rows stand in the order of allCases, which the loop compares by index, so a new format needs a
  // row at the matching place.
  const Case cases[] = {
      {PhotoExportFormat::jpeg, "jpeg", "JPEG", "jpg", imageio::kJpegType, true, false},
      {PhotoExportFormat::png, "png", "PNG", "png", imageio::kPngType, false, true},
      {PhotoExportFormat::tiff, "tiff", "TIFF", "tiff", imageio::kTiffType, false, true},
      {PhotoExportFormat::heic, "heic", "HEIC", "heic", imageio::kHeicType, true, true},
  };
  ASSERT_EQ(allCases<PhotoExportFormat>().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(allCases<PhotoExportFormat>()[i], c.format) << c.id;
    EXPECT_EQ(rawValue(c.format), c.id);
    EXPECT_EQ(enumFromRawValue<PhotoExportFormat>(c.id), c.format);
    EXPECT_EQ(displayName(c.format), c.name);
    EXPECT_EQ(fileExtension(c.format), c.extension);
    EXPECT_EQ(uti(c.format), c.uti);
    EXPECT_EQ(hasQuality(c.format), c.quality) << c.id;
    EXPECT_EQ(keepsTransparency(c.format), c.transparency) << c.id;
  }
  // Lookup is exact: the case matters, and the file extension "jpg" is not the identifier "jpeg".
  for (const char* other : {"JPEG", "jpg", "gif", ""}) {
    EXPECT_FALSE(enumFromRawValue<PhotoExportFormat>(other)) << other;
  }
}

TEST(PhotoExportTest, OutputSizeFromTheScale) {
  const double nan = std::nan("");
  struct Case {
    int width, height;
    double scale;
    PhotoExport::OutputSize size;
  };
  // The scale is capped at 4, so 10 also gives 400 x 200. Zero, negative and NaN scales end at the
  // floor of one pixel a side. Halves round up: 5 x 0.5 = 2.5 gives 3, and 333 x 0.5 = 166.5 gives
  // 167.
  const Case cases[] = {
      {100, 50, 1, {100, 50}},   {100, 50, 0, {1, 1}},
      {100, 50, -2, {1, 1}},     {100, 50, nan, {1, 1}},
      {100, 50, 10, {400, 200}}, {100, 50, 4, {400, 200}},
      {5, 5, 0.5, {3, 3}},       {1, 1, 0.01, {1, 1}},
      {333, 10, 0.5, {167, 5}},  {6000, 4000, 0.25, {1500, 1000}},
  };
  for (const Case& c : cases) {
    auto document = std::make_shared<LumatelDocument>(c.width, c.height);
    EXPECT_EQ(PhotoExport::outputSize(*document, optionsOf(PhotoExportFormat::png, c.scale)),
              c.size)
        << c.width << " x " << c.height << " at " << c.scale;
  }
}

TEST(PhotoExportTest, OptionsAreReadStrictly) {
  // 0.1, 0.2 and 0.3 have no exact binary form, so the round trip holds only if the text keeps
  // enough digits to restore the same doubles.
  PhotoExportOptions options = optionsOf(PhotoExportFormat::heic, 2, 0.3, {0.1, 0.2, 0.3, 0.4});
  EXPECT_EQ(PhotoExportOptions::fromJson(parseJson(options.toJson().dump())), options);
  EXPECT_EQ(
      PhotoExportOptions(PhotoExportFormat::tiff).toJson().dump(),
      R"({"format":"tiff","quality":0.9,"scale":1.0,"background":{"r":1.0,"g":1.0,"b":1.0,"a":1.0}})");

  // Whole numbers are accepted where doubles are expected, as the background's 1 and 0 show.
  const std::string good =
      R"({"format":"jpeg","quality":0.8,"scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})";
  EXPECT_EQ(PhotoExportOptions::fromJson(parseJson(good)),
            optionsOf(PhotoExportFormat::jpeg, 0.5, 0.8, {1, 0, 0, 1}));
  // The first four rows each lack one key, and the defaults don't step in for it. The others have
  // an unknown or mistyped format, a quality or scale that is no number (true and null included),
  // an incomplete or mistyped background, or an array in place of the object.
  const char* bad[] = {
      R"({"quality":0.8,"scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","quality":0.8,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","quality":0.8,"scale":0.5})",
      R"({"format":"gif","quality":0.8,"scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"JPEG","quality":0.8,"scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":0,"quality":0.8,"scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","quality":"0.8","scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","quality":true,"scale":0.5,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","quality":0.8,"scale":null,"background":{"r":1,"g":0,"b":0,"a":1}})",
      R"({"format":"jpeg","quality":0.8,"scale":0.5,"background":{"r":1,"g":0,"b":0}})",
      R"({"format":"jpeg","quality":0.8,"scale":0.5,"background":"white"})",
      R"(["jpeg",0.8,0.5])",
  };
  for (const char* text : bad) {
    EXPECT_THROW(PhotoExportOptions::fromJson(parseJson(text)), JsonDecodeError) << text;
  }
  // The quality is not clamped on the way into JSON: infinity reaches the encoder and throws.
  options.quality = std::numeric_limits<double>::infinity();
  EXPECT_THROW(options.toJson(), JsonEncodeError);
}

TEST(PhotoExportTest, ExportedFiles) {
  const auto document = halfCoveredDocument();
  // The expected pictures are made from the same flattened buffer, so a byte difference points to
  // the exporter's own steps and not to the drawing.
  const RGBABuffer flat = document->flattened();
  const Image picture = flat.makeCGImage().value();
  const Image onRed = ImageExport::onBackground(flat, {1, 0, 0, 1}).value();
  const double nan = std::nan("");
  // Goes straight to the encoder, past PhotoExport. value() throws if encoding fails, so a missing
  // codec ends the test here.
  const auto encoded = [](const Image& image, std::string_view type, const ImageProperties& p) {
    return ImageExport::encode(image, type, p).value();
  };
  struct Case {
    const char* what;
    PhotoExportOptions options;
    PhotoExport::OutputSize size;
    // The bytes of the same picture handed to the encoder by hand; none where resampled.
    std::optional<Bytes> same;
    // What the empty right half reads back as: transparent, or about this opaque colour.
    std::optional<RGBA8> background;
  };
  // Both over-red rows at quality 0.9 expect the bytes of plain {1, 0, 0, 1}. {1, 0, 0, 0.2} gets
  // there by dropping the alpha, {2, -1, NaN, 0} by clamping 2 to 1 and -1 to 0 and taking NaN as
  // 0. The quality is limited in the same way, to 0.05 at the bottom and 1 at the top.
  const Case cases[] = {
      {"PNG ignores the background",
       optionsOf(PhotoExportFormat::png, 1, 0.9, {1, 0, 0, 1}),
       {20, 10},
       encoded(picture, imageio::kPngType, propertiesOf(300)),
       std::nullopt},
      {"TIFF with LZW",
       optionsOf(PhotoExportFormat::tiff),
       {20, 10},
       encoded(picture, imageio::kTiffType, propertiesOf(300, std::nullopt, 5)),
       std::nullopt},
      {"JPEG over red, whose alpha is ignored",
       optionsOf(PhotoExportFormat::jpeg, 1, 0.9, {1, 0, 0, 0.2}),
       {20, 10},
       encoded(onRed, imageio::kJpegType, propertiesOf(300, 0.9)),
       RGBA8{255, 0, 0, 255}},
      {"JPEG background clamped, NaN as 0",
       optionsOf(PhotoExportFormat::jpeg, 1, 0.9, {2, -1, nan, 0}),
       {20, 10},
       encoded(onRed, imageio::kJpegType, propertiesOf(300, 0.9)),
       RGBA8{255, 0, 0, 255}},
      {"JPEG quality 0 is 0.05",
       optionsOf(PhotoExportFormat::jpeg, 1, 0, {1, 0, 0, 1}),
       {20, 10},
       encoded(onRed, imageio::kJpegType, propertiesOf(300, 0.05)),
       RGBA8{255, 0, 0, 255}},
      {"JPEG quality 2 is 1",
       optionsOf(PhotoExportFormat::jpeg, 1, 2, {1, 0, 0, 1}),
       {20, 10},
       encoded(onRed, imageio::kJpegType, propertiesOf(300, 1.0)),
       RGBA8{255, 0, 0, 255}},
      {"HEIC keeps transparency",
       optionsOf(PhotoExportFormat::heic, 1, 0.9, RGBA::black),
       {20, 10},
       std::nullopt,
       std::nullopt},
      {"PNG at half size keeps the dpi",
       optionsOf(PhotoExportFormat::png, 0.5),
       {10, 5},
       std::nullopt,
       std::nullopt},
      {"TIFF at twice the size",
       optionsOf(PhotoExportFormat::tiff, 2),
       {40, 20},
       std::nullopt,
       std::nullopt},
      {"JPEG at half size over white",
       optionsOf(PhotoExportFormat::jpeg, 0.5),
       {10, 5},
       std::nullopt,
       RGBA8{255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = PhotoExport::data(*document, c.options);
    // Rows without expected bytes are judged only by what decodes below.
    if (c.same) {
      EXPECT_TRUE(bytes == *c.same);
    }
    const std::optional<ImportedPicture> back = ImageImport::decode(bytes);
    // Stops this test when decoding fails, since back is dereferenced from here on.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->buffer.width(), c.size.width);
    EXPECT_EQ(back->buffer.height(), c.size.height);
    // Scaling changes the pixel count but not the stored resolution: at half size, 10 pixels at
    // 300 dpi print half as wide as the original 20.
    EXPECT_DOUBLE_EQ(back->dpi, 300);
    // The right-most column is empty canvas at every scale.
    const RGBA8 empty = back->buffer.pixel(c.size.width - 1, c.size.height / 2);
    if (!c.background) {
      EXPECT_EQ(empty[3], 0);
      // Leaves before the loop below, which dereferences the background that this row doesn't
      // have.
      continue;
    }
    // JPEG at the lowest quality is some way off.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(empty[k], (*c.background)[k], 16) << k;
  }
}

TEST(PhotoExportTest, OutputsBeyondTheLimitsAreRefusedBeforeFlattening) {
  struct Case {
    int width, height;
    PhotoExportFormat format;
    double scale;
    bool refused;
  };
  // The JPEG rows sit on either side of the limit for one side: 16,375 x 4 = 65,500 is accepted
  // and 16,376 x 4 = 65,504 is refused, in width and height alike. PNG takes the same 65,504, so
  // that limit is not shared by all formats.
  const Case cases[] = {
      // 80,000 x 80,000 would need 25.6 GB before anything else.
      {20'000, 20'000, PhotoExportFormat::png, 4, true},
      {20'000, 20'000, PhotoExportFormat::heic, 4, true},
      {16'375, 2, PhotoExportFormat::jpeg, 4, false},
      {16'376, 2, PhotoExportFormat::jpeg, 4, true},
      {2, 16'376, PhotoExportFormat::jpeg, 4, true},
      {16'376, 2, PhotoExportFormat::png, 4, false},
  };
  for (const Case& c : cases) {
    auto document = std::make_shared<LumatelDocument>(c.width, c.height);
    const PhotoExportOptions options = optionsOf(c.format, c.scale);
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " " +
                             std::string(displayName(c.format));
    if (!c.refused) {
      // Accepted rows run the whole export, which is why their other side is only 2 pixels.
      EXPECT_FALSE(PhotoExport::data(*document, options).empty()) << what;
      continue;
    }
    try {
      PhotoExport::data(*document, options);
      // Reached only when nothing was thrown. An exception other than ExportError escapes the
      // handler and fails the test as well.
      ADD_FAILURE() << what << " was exported";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.kind(), ExportError::Kind::cannotEncode) << what;
      EXPECT_EQ(error.formatName(), displayName(c.format)) << what;
      EXPECT_EQ(std::string(error.what()),
                "The picture could not be saved as " + std::string(displayName(c.format)) + ".");
    }
  }
}

TEST(PhotoExportTest, ExportLeavesTheDocumentAsItWas) {
  const auto document = halfCoveredDocument();
  // Building the document may leave tiles marked as changed. They are taken away first, so that
  // the check for an empty set at the end sees only what the export marked.
  document->takeDirtyTiles();
  const std::uint64_t fingerprint = document->fingerprint();
  const std::int64_t changes = document->changeCount();
  const std::size_t steps = document->history().size();
  for (PhotoExportFormat format : allCases<PhotoExportFormat>()) {
    // Half size makes each format resample as well as encode, and JPEG also lays the picture over
    // its background. Any of these steps working in the document's own pixels would show in the
    // fingerprint.
    PhotoExport::data(*document, optionsOf(format, 0.5));
  }
  EXPECT_EQ(document->fingerprint(), fingerprint);
  EXPECT_EQ(document->changeCount(), changes);
  EXPECT_EQ(document->history().size(), steps);
  EXPECT_TRUE(document->dirtyTiles().empty());
  EXPECT_FALSE(document->selection());
}

}  // namespace
}  // namespace lumatel
