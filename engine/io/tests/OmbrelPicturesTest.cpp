// Picture export and import of the sibling document: the formats, what each export holds, the
// PSD forms as the PSD writer gives them, and the order in which import tries its readers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "engine/io/OmbrelFile.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/io/OmbrelPictures.h"
#include "engine/io/tests/OmbrelFixtures.h"
#include "engine/io/tests/PsdFixture.h"

namespace lumatel {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// The table must follow the order in which allCases lists the formats, since the loop compares the
// two by position. A new format needs a row at the same place.
TEST(OmbrelPictures, ExportFormats) {
  const struct {
    ExportFormat format;
    std::string_view raw, display, extension;
  } cases[] = {
      {ExportFormat::png, "png", "PNG (keeps transparency)", "png"},
      {ExportFormat::jpeg, "jpeg", "JPEG (photos, smallest)", "jpg"},
      {ExportFormat::tiff, "tiff", "TIFF (print, lossless)", "tiff"},
      {ExportFormat::psdLayered, "psdLayered", "Photoshop PSD (layers kept)", "psd"},
      {ExportFormat::psdFlat, "psdFlat", "Photoshop PSD (flattened)", "psd"},
  };
  const auto all = allCases<ExportFormat>();
  // Stops the test when the counts differ, because the loop below runs over the formats and would
  // otherwise index past the end of the table.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t k = 0; k < all.size(); ++k) {
    SCOPED_TRACE(cases[k].raw);
    EXPECT_EQ(all[k], cases[k].format);
    EXPECT_EQ(rawValue(cases[k].format), cases[k].raw);
    EXPECT_EQ(enumFromRawValue<ExportFormat>(cases[k].raw), cases[k].format);
    EXPECT_EQ(displayName(cases[k].format), cases[k].display);
    EXPECT_EQ(fileExtension(cases[k].format), cases[k].extension);
  }
  // "psd" is the extension shared by both Photoshop forms and so cannot name one of them. The
  // second check shows that upper and lower case are told apart.
  EXPECT_FALSE(enumFromRawValue<ExportFormat>("psd"));
  EXPECT_FALSE(enumFromRawValue<ExportFormat>("PNG"));
}

// 300 x 200 at 300 dpi: an opaque blue square under a half-transparent white layer over all.
std::shared_ptr<OmbrelDocument> halfTransparent() {
  const TileGrid grid(300, 200);
  std::vector<LayerPtr> layers;
  layers.push_back(rectLayer(grid, "square", {0, 0, 100, 100}, {0, 0, 255, 255}));
  // Colours are premultiplied, so white at alpha 128 is written as 128 in all four bytes. Writing
  // 255 for the colours would break the rule that no colour exceeds its alpha.
  layers.push_back(rectLayer(grid, "veil", {0, 0, 300, 200}, {128, 128, 128, 128}));
  return std::make_shared<OmbrelDocument>(300, 200, 300, std::move(layers), 1);
}

TEST(OmbrelPictures, PictureExports) {
  const std::shared_ptr<OmbrelDocument> document = halfTransparent();
  const OmbrelColor red(1, 0, 0, 0.2);  // its alpha is never used
  // PNG and TIFF keep transparency and return the veil exactly. JPEG has none, so the veil is laid
  // over the red background: red is 128 + 255 * 127 / 255 = 255, green and blue stay at 128, and
  // alpha becomes 255. Its tolerance of 6 allows for lossy compression.
  const struct {
    ExportFormat format;
    RGBA8 veiled;  // a pixel of the veil alone, as decoded
    int tolerance;
  } cases[] = {
      {ExportFormat::png, {128, 128, 128, 128}, 0},
      {ExportFormat::tiff, {128, 128, 128, 128}, 0},
      {ExportFormat::jpeg, {255, 128, 128, 255}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.format));
    const std::optional<ImportedPicture> back =
        ImageImport::decode(ImageExport::data(*document, c.format, 0.95, red));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->buffer.width(), 300);
    EXPECT_EQ(back->buffer.height(), 200);
    // PNG records resolution as whole pixels per metre. For 300 dpi that is 11,811, which is about
    // 299.9994 dpi when converted straight back, yet exactly 300 is expected here.
    EXPECT_DOUBLE_EQ(back->dpi, 300);
    // (250, 150) is outside the blue square, which ends at 100 both ways, so only the veil and the
    // background take part.
    const RGBA8 pixel = back->buffer.pixel(250, 150);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(pixel[static_cast<std::size_t>(k)], c.veiled[static_cast<std::size_t>(k)],
                  c.tolerance)
          << "byte " << k;
    }
  }
}

// Quality is limited to 0.05 through 1. Comparing whole files works because the same picture and
// quality give the same bytes. The last check is needed because an export that ignored quality
// altogether would pass the first two.
TEST(OmbrelPictures, JpegQualityIsHeldInRange) {
  const std::shared_ptr<OmbrelDocument> document = sampleDocument();
  const OmbrelColor white(1, 1, 1, 1);
  const auto jpeg = [&](double quality) {
    return ImageExport::data(*document, ExportFormat::jpeg, quality, white);
  };
  EXPECT_EQ(jpeg(3), jpeg(1.0));
  EXPECT_EQ(jpeg(0), jpeg(0.05));
  EXPECT_NE(jpeg(1.0), jpeg(0.05));
}

// The two calls differ in quality and background colour and must still give the same bytes, which
// shows that neither setting reaches a PSD export. The quality of 3 also shows that a value out of
// range does no harm where it is not used.
TEST(OmbrelPictures, PsdExportsAreThePsdWritersBytes) {
  const std::shared_ptr<OmbrelDocument> document = sampleDocument();
  for (const bool layered : {false, true}) {
    const ExportFormat format = layered ? ExportFormat::psdLayered : ExportFormat::psdFlat;
    const Bytes expected = PSDFile::write(*document, layered);
    EXPECT_EQ(ImageExport::data(*document, format, 0.5, OmbrelColor(1, 0, 0, 1)), expected);
    EXPECT_EQ(ImageExport::data(*document, format, 3, OmbrelColor(0, 1, 0, 1)), expected);
  }
}

// A PSD file of one 4 x 4 layer whose channels are ZIP-compressed, and a grey merged picture.
Bytes psdWithZipLayers() {
  // Setting the second byte of each channel's compression word to 2 marks it as ZIP, while the
  // bytes after it stay unchanged. The merged picture is raw, with 48 bytes for three planes of
  // 16, so it can be read even though the layers are refused.
  psdfixture::File file;
  file.records.push_back(psdfixture::Record::color(0, 0, 4, 4, 1, 2, 3).setName("zipped"));
  for (psdfixture::Channel& channel : file.records[0].channels) channel.data[1] = 2;
  file.merged = {0, 0};
  file.merged.insert(file.merged.end(), 48, 90);
  return file.build();
}

TEST(OmbrelPictures, ImportTriesItsReadersInOrder) {
  const std::string text = "just some words";
  // Rows that are never filled stay clear. The lower half gets 255 in all four bytes, which is
  // opaque white.
  RGBABuffer topHalfClear(300, 600);
  for (int y = 300; y < 600; ++y) {
    for (int x = 0; x < 300; ++x) std::fill_n(topHalfClear.row(y) + x * 4, 4, 255);
  }
  Bytes damagedTile = OmbrelFile::encode(*sampleDocument());
  {
    // The first stored tile of the bottom layer is LZFSE; break its stream.
    const auto [manifest, blobStart] = OmbrelFile::manifest(damagedTile);
    // Tile offsets count from the start of the blob and not of the file, so blobStart has to be
    // added. Inverting the byte with 0xFF is certain to change it, whatever its value, and the
    // manifest itself stays readable.
    const OmbrelFile::TileEntry& first = manifest.layers[0].tiles[0];
    ASSERT_EQ(first.c, 1);
    damagedTile[static_cast<std::size_t>(blobStart + first.o)] ^= 0xFF;
  }
  using Check = std::function<void(const OmbrelDocument&)>;
  // Builds a check that compares layer names from the bottom up. The list is captured by value
  // because the check is stored in the table and runs long after this call has returned.
  const auto names = [](std::vector<std::string> expected) -> Check {
    return [expected](const OmbrelDocument& d) {
      std::vector<std::string> actual;
      for (const LayerPtr& layer : d.layers()) actual.push_back(layer->name);
      EXPECT_EQ(actual, expected);
    };
  };
  const std::string cannotRead = ExportError::cannotRead().what();
  // Two of the failures are treated differently. A sibling file with a broken tile is recognised
  // as such and its error is final, while a PSD file with unreadable layers is handed on and opens
  // as its merged picture. Rows with a refusal have no check to call. A picture without a
  // resolution opens at 72 dpi.
  const struct {
    std::string name;
    Bytes bytes;
    std::string refusal;  // empty when it opens
    Check check;
  } cases[] = {
      {"a sibling document file", OmbrelFile::encode(*sampleDocument()), "",
       names({"Paper", "Ink", "Ünïcödé notes"})},
      {"a sibling file with a damaged tile", damagedTile,
       OmbrelFileError::damaged("tile 0 data").what(), nullptr},
      {"a layered PSD file", PSDFile::write(*sampleDocument(), true), "",
       names({"Paper", "Ink", "Ünïcödé notes"})},
      {"a PSD file with ZIP-compressed layers opens as its merged picture", psdWithZipLayers(), "",
       [&](const OmbrelDocument& d) {
         names({"Background"})(d);
         EXPECT_EQ(d.layers()[0]->pixel(2, 2), (RGBA8{90, 90, 90, 255}));
       }},
      {"a PNG with a clear top half", pngOf(topHalfClear, 150), "",
       [&](const OmbrelDocument& d) {
         names({"Background"})(d);
         EXPECT_EQ(d.dpi(), 150);
         EXPECT_EQ(d.width(), 300);
         EXPECT_EQ(d.height(), 600);
         // Tiles 0 and 1 lie wholly in the clear half and are not stored, which keeps transparent
         // areas free of memory. Tile 2 reaches into the white half and must exist.
         EXPECT_FALSE(d.layers()[0]->tiles()[0]);
         EXPECT_FALSE(d.layers()[0]->tiles()[1]);
         EXPECT_TRUE(d.layers()[0]->tiles()[2]);
         EXPECT_EQ(d.activeIndex(), 0);
       }},
      {"a PNG without a resolution", pngOf(topHalfClear, std::nullopt), "",
       [](const OmbrelDocument& d) { EXPECT_EQ(d.dpi(), 72); }},
      {"text", Bytes(text.begin(), text.end()), cannotRead, nullptr},
      {"8BPS and junk", Bytes{'8', 'B', 'P', 'S', 1, 2, 3}, cannotRead, nullptr},
      {"nothing", {}, cannotRead, nullptr},
  };
  for (const auto& c : cases) {
    // Each file is tried under every extension, including a wrong one and none, and must give the
    // same result. Import therefore has to go by the bytes and may not trust the name.
    for (const std::string_view extension : {"png", "psd", "ombrel", ""}) {
      SCOPED_TRACE(c.name + " named ." + std::string(extension));
      try {
        const std::shared_ptr<OmbrelDocument> document = ImageImport::document(c.bytes, extension);
        // An unexpected success ends the whole test here, before the check is called. That matters
        // because the check of a refused case is null.
        ASSERT_TRUE(c.refusal.empty()) << "opened";
        c.check(*document);
        EXPECT_FALSE(document->canUndo());
      } catch (const LumatelError& error) {
        // When a file that should open is refused, the expected text is empty, so the comparison
        // fails and prints the message of the error.
        EXPECT_EQ(error.what(), c.refusal);
      }
    }
  }
}

}  // namespace
}  // namespace lumatel
