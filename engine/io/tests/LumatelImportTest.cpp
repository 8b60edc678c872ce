// Opening any file: the reader chosen by the first bytes and the error each choice reports, as
// one table, and the sibling document's conversion into layers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/LumatelImport.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/OmbrelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"
#include "engine/io/tests/OmbrelFixtures.h"
#include "engine/io/tests/PsdFixture.h"
#include "engine/io/tests/PsdWriteFixtures.h"
#include "engine/io/tests/ScratchFolder.h"

namespace lumatel {
namespace {

using namespace testing;

Bytes pngOf(int width, int height, double dpi) {
  RGBABuffer buffer(width, height);
  buffer.fill(OmbrelColor(0.2, 0.4, 0.6, 1));
  // The qualified name is needed: a plain pngOf would find this function first, and it takes other
  // arguments.
  return testing::pngOf(buffer, dpi);
}

// Lists the names in document order, bottom layer first, and does not go into groups.
std::vector<std::string> topLevelNames(const LumatelDocument& document) {
  std::vector<std::string> names;
  for (const LumatelLayer& layer : document.layers()) names.push_back(layer.name);
  return names;
}

// A manifest that is in order except for what its width makes of it: 20 gives a document that
// opens, 40000 one beyond the size limit. It lists no layers, so no tile data has to follow it.
Json emptySiblingManifest(std::int64_t width) {
  return Json{{"format", "Ombrel document"},
              {"formatVersion", 1},
              {"app", "test"},
              {"width", width},
              {"height", 10},
              {"dpi", 72},
              {"active", 0},
              {"layers", Json::array()}};
}

TEST(LumatelImport, TheFirstBytesChooseTheReader) {
  const TileGrid grid(64, 32);
  std::vector<LumatelLayer> layers;
  layers.push_back(solidLayer("native bottom", grid, {0, 0, 64, 32}, {9, 9, 9, 255}));
  layers.push_back(solidLayer("native top", grid, {0, 0, 8, 8}, {1, 2, 3, 255}));
  const std::shared_ptr<LumatelDocument> native = documentOf(64, 32, std::move(layers));
  const Bytes nativeFile = LumatelFile::encode(*native);
  Bytes nativeVersion2 = nativeFile;
  // Byte 7 holds the version. With 2 in it, the file ends with the general picture error, not with
  // a report of a damaged document.
  nativeVersion2[7] = 2;

  psdfixture::File zipped;
  zipped.records.push_back(psdfixture::Record::color(0, 0, 4, 4, 1, 2, 3));
  // A channel's data begin with a two-byte compression code, high byte first. Setting the low byte
  // to 2 declares ZIP, although the data behind it are unchanged; the refusal has to come from the
  // code.
  for (psdfixture::Channel& channel : zipped.records[0].channels) channel.data[1] = 2;

  Bytes siblingDamagedManifest = OmbrelFile::encode(*sampleDocument());
  // Byte 12 is the first of the manifest text. With '[' in place of '{' it is no longer valid
  // JSON, while the signature in front stays whole.
  siblingDamagedManifest[12] = '[';
  Bytes siblingDamagedTile = OmbrelFile::encode(*sampleDocument());
  // The manifest alone: the first tile lies past the end.
  siblingDamagedTile.resize(
      static_cast<std::size_t>(OmbrelFile::manifest(siblingDamagedTile).second));

  const std::string cannotRead =
      "This picture could not be opened. It may be damaged or in a format the system cannot read.";
  const Bytes png = pngOf(40, 30, 72);
  const std::string text = "Dear diary, today I saved a text file.";
  using Check = std::function<void(const LumatelDocument&)>;
  // Makes a check that compares the top-level names. The returned function holds its own copy of
  // the list, because it runs long after the parameter is gone.
  const auto names = [](std::vector<std::string> expected) -> Check {
    return [expected](const LumatelDocument& d) { EXPECT_EQ(topLevelNames(d), expected); };
  };
  // Once a full signature has chosen a reader, a failure there does not send the file on to be
  // tried as a picture: junk after 8BPS reports the PSD reader's error. A broken sibling manifest
  // is the exception and gives the general error. Rows with a refusal have no check, since they
  // must not open.
  const struct {
    std::string name;
    Bytes bytes;
    std::string refusal;  // empty when it opens
    Check check;
  } cases[] = {
      {"a native document", nativeFile, "", names({"native bottom", "native top"})},
      {"a native document with a damaged manifest",
       fileOf(std::string("{\"width\": 1"), {}, LumatelFile::magic),
       "The Lumatel document is damaged (manifest). Try File → Recover Autosaved Work.", nullptr},
      {"the native signature with version 2", nativeVersion2, cannotRead, nullptr},
      {"a layered PSD file", LumatelPSD::write(*native), "",
       names({"native bottom", "native top"})},
      {"8BPS and junk", Bytes{'8', 'B', 'P', 'S', 0, 7, 7, 7, 7, 7, 7, 7, 7, 7},
       "This file is not a Lumatel document.", nullptr},
      {"8BPS cut short", Bytes{'8', 'B', 'P', 'S', 0}, "The file is cut short.", nullptr},
      {"a PSD file with ZIP-compressed layers is not opened as its picture", zipped.build(),
       "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed layers).", nullptr},
      {"a sibling document", OmbrelFile::encode(*sampleDocument()), "",
       names({"Paper", "Ink", "Ünïcödé notes"})},
      {"a sibling document without layers",
       fileOf(emptySiblingManifest(20).dump(), {}, OmbrelFile::magic), "", names({"Layer 1"})},
      {"a sibling document with a broken manifest", siblingDamagedManifest, cannotRead, nullptr},
      {"a sibling document whose tiles are cut off", siblingDamagedTile,
       "The Ombrel document is damaged (tile 0). Try File → Recover Autosaved Work.", nullptr},
      {"a sibling document too large to open",
       fileOf(emptySiblingManifest(40000).dump(), {}, OmbrelFile::magic),
       "The canvas in this file is larger than Ombrel can open (30,000 × 30,000 pixels).", nullptr},
      {"a PNG", pngOf(40, 30, 240), "",
       [&](const LumatelDocument& d) {
         names({"Background"})(d);
         EXPECT_EQ(d.width(), 40);
         EXPECT_EQ(d.height(), 30);
         // PNG stores its density in whole pixels per metre. 240 dpi becomes 9449, which converts
         // back to about 240.005, so the exact 240 here depends on rounding.
         EXPECT_EQ(d.dpi(), 240);
       }},
      {"a PNG over 30,000 pixels wide", pngOf(30001, 1, 72),
       "This picture is larger than Lumatel can open (30,000 × 30,000 pixels).", nullptr},
      {"a cut PNG", Bytes(png.begin(), png.begin() + 60), cannotRead, nullptr},
      {"text", Bytes(text.begin(), text.end()), cannotRead, nullptr},
      {"nothing", {}, cannotRead, nullptr},
      {"one byte", {'8'}, cannotRead, nullptr},
      {"three bytes of the PSD signature", {'8', 'B', 'P'}, cannotRead, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const std::shared_ptr<LumatelDocument> document = LumatelImport::document(c.bytes);
      // If a file opens that should be refused, this ends the test before c.check, which is null
      // in those rows, can be called.
      ASSERT_TRUE(c.refusal.empty()) << "opened";
      c.check(*document);
    } catch (const LumatelError& error) {
      // This also covers the opposite mistake: when a file that should open is refused, its
      // message is compared with an empty string and shown in the failure.
      EXPECT_EQ(error.what(), c.refusal);
    }
  }
}

// Opened from its path, a file is read through a mapping whose pages are released as they are
// decoded (and read again where a neighbour still needs them): the same document as from its
// bytes, for a PSD file of several bands of tile rows and for a native file.
TEST(LumatelImport, APathOpensLikeItsBytes) {
  ScratchFolder folder("lumatel-import-");
  const TileGrid grid(1500, 1100);
  std::vector<LumatelLayer> layers;
  layers.push_back(patternLayer("pattern", grid, {0, 0, 1500, 1100}));
  layers.push_back(patternLayer("soft", grid, {300, 200, 1000, 800}, 128));
  RGBABuffer hidden(1500, 1100);  // a mask stores the hidden amount in all four bytes
  for (int y = 0; y < 1100; ++y) {
    // The value runs through 0 to 255 along both axes, so a band put in the wrong place changes
    // the mask. At x = 10, y = 20 it is 70 + 60 = 130.
    for (int x = 0; x < 1500; ++x) std::memset(hidden.row(y) + x * 4, (x * 7 + y * 3) % 256, 4);
  }
  layers.back().mask = TileSet(grid);
  layers.back().mask->load(hidden);
  const std::shared_ptr<LumatelDocument> source = documentOf(1500, 1100, std::move(layers));
  // Compares the layers by the fingerprints of their pixels and masks. The ASSERT leaves just this
  // lambda, so the next comparison still runs.
  const auto expectSame = [](const LumatelDocument& a, const LumatelDocument& b) {
    ASSERT_EQ(a.layers().size(), b.layers().size());
    for (std::size_t l = 0; l < a.layers().size(); ++l) {
      EXPECT_EQ(a.layers()[l].pixels->fingerprint(), b.layers()[l].pixels->fingerprint()) << l;
      EXPECT_EQ(a.layers()[l].hasMask(), b.layers()[l].hasMask()) << l;
      if (a.layers()[l].hasMask()) {
        EXPECT_EQ(a.layers()[l].mask->fingerprint(), b.layers()[l].mask->fingerprint()) << l;
      }
    }
  };
  for (const auto& [name, bytes] : {std::pair{"picture.psd", LumatelPSD::write(*source)},
                                    std::pair{"picture.lumatel", LumatelFile::encode(*source)}}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = folder.path / name;
    writeFile(path, bytes);
    const auto fromPath = LumatelImport::document(path);
    // The two ways of reading are compared with each other and then with the source. The second
    // comparison is needed because a mistake shared by both ways would pass the first.
    expectSame(*fromPath, *LumatelImport::document(bytes));
    expectSame(*fromPath, *source);
  }
  // A folder exists but is not a readable file, and the other path does not exist at all. Both
  // have to end in the same kind of error, not in an empty document.
  for (const std::filesystem::path& unreadable : {folder.path, folder.path / "missing.psd"}) {
    try {
      LumatelImport::document(unreadable);
      ADD_FAILURE() << unreadable << " opened";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.kind(), ExportError::Kind::cannotRead) << unreadable;
    }
  }
}

TEST(LumatelImport, SiblingLayersBecomePixelLayersSharingTheirTiles) {
  const std::shared_ptr<OmbrelDocument> sibling = sampleDocument();
  sibling->layers()[0]->opacity = 0.3;
  // A repeated id: the second layer takes a fresh one.
  const TileGrid& grid = sibling->grid();
  // The twin carries the id of the bottom layer and goes in at index 3, above the three sample
  // layers. The loop below compares just those three; the twin is checked on its own after it.
  auto twin = std::make_shared<Layer>("twin", grid, sibling->layers()[0]->id());
  sibling->insertLayer(twin, 3);

  const std::shared_ptr<LumatelDocument> document = LumatelImport::converted(*sibling);
  ASSERT_EQ(document->layers().size(), 4u);
  for (std::size_t k = 0; k < 3; ++k) {
    const Layer& source = *sibling->layers()[k];
    const LumatelLayer& layer = document->layers()[k];
    SCOPED_TRACE(source.name);
    EXPECT_EQ(layer.id, source.id());
    EXPECT_EQ(layer.name, source.name);
    EXPECT_EQ(layer.kind, LumatelLayerKind::pixel);
    EXPECT_EQ(layer.opacity, source.opacity);
    // Fill opacity, mask and effects are not taken from the sibling layer, so they must have
    // neutral values that leave its look unchanged.
    EXPECT_EQ(layer.fillOpacity, 1);
    EXPECT_EQ(layer.blendMode, source.blendMode);
    EXPECT_EQ(layer.isVisible, source.isVisible);
    EXPECT_EQ(layer.isLocked, source.isLocked);
    EXPECT_EQ(layer.isClipping, source.isClipping);
    EXPECT_FALSE(layer.mask);
    EXPECT_TRUE(layer.maskEnabled);
    EXPECT_EQ(layer.effects, EffectsSpec());
    ASSERT_TRUE(layer.pixels);
    EXPECT_EQ(layer.pixels->tiles(), source.tiles()) << "the tiles are shared, not copied";
  }
  // The first holder of an id keeps it and the later one changes. This matters for the active
  // layer as well: with two equal ids, the active id could not tell the top layer from the bottom
  // one.
  EXPECT_NE(document->layers()[3].id, sibling->layers()[0]->id());
  EXPECT_EQ(document->activeID(), document->layers()[3].id) << "the top layer is active";
  EXPECT_EQ(document->dpi(), 300);
  EXPECT_EQ(document->width(), 600);
}

}  // namespace
}  // namespace lumatel
