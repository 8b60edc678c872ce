// Writing native files and reading them back: every layer kind with its settings, masks,
// effects and nested groups; the stored form of the manifest and the blob; streaming into a
// sink; and the refusals of the writer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/document/DocumentComposite.h"
#include "engine/document/LayerNesting.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using namespace testing;

// Overwrites one whole tile. The copy takes kTileBytes without looking at the size of bytes, so
// the caller must pass a full tile, as patternTile and noiseTile give.
void putTile(TileSet& set, int index, const Bytes& bytes) {
  std::memcpy(set.writable(index).pixels(), bytes.data(), kTileBytes);
}

// Random bytes, alpha never 0: LZFSE cannot make them smaller than the tile.
Bytes noiseTile(std::uint64_t seed) {
  Bytes tile(kTileBytes);
  // The product is formed first and the OR sets its lowest bit, so the state is not zero even for
  // seed 0. A zero state would stay zero through all the shifts below and give a blank tile.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull | 1;
  for (std::size_t k = 0; k < tile.size(); ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // Takes the low byte of the state. At k = 3, 7, 11 and so on, the alpha bytes, the OR with 1
    // raises a 0 to 1, so no pixel counts as transparent and the tile is not skipped as empty.
    tile[k] = static_cast<std::uint8_t>(k % 4 == 3 ? x | 1 : x);
  }
  return tile;
}

// The document together with the id of its active layer, which the tests need after the layer
// itself has been moved deep into the tree.
struct Rich {
  std::shared_ptr<LumatelDocument> document;
  Uuid leaf;
};

// A 600 x 300 document (3 x 2 tiles) with a layer of every kind, masks with and without
// tiles, effects, settings off their defaults and groups three levels deep; a nested pixel
// layer is active. Committed, so the history cursor holds it.
Rich richDocument() {
  auto document = std::make_shared<LumatelDocument>(600, 300, 240.0);
  const TileGrid grid = document->grid();

  LumatelLayer photo = LumatelLayer::pixelLayer("Photo", grid);
  putTile(*photo.pixels, 0, patternTile(3));
  // This tile does not compress, so the file has to hold it raw, while its neighbour at index 0 is
  // stored compressed. One layer thus covers both stored forms.
  putTile(*photo.pixels, 4, noiseTile(4));
  photo.mask = TileSet(grid);
  putTile(*photo.mask, 1, patternTile(5));
  photo.opacity = 0.7;
  photo.blendMode = BlendMode::multiply;
  photo.isLocked = true;

  LumatelLayer clipped = LumatelLayer::pixelLayer("Clipped \u00E9t\u00E9", grid);
  putTile(*clipped.pixels, 2, patternTile(6));
  clipped.mask = TileSet(grid);  // hides nothing
  clipped.maskEnabled = false;
  clipped.isClipping = true;
  clipped.fillOpacity = 0.25;
  clipped.blendMode = BlendMode::luminosity;

  LumatelLayer curves(Uuid::random(), "Curves", LumatelLayerKind::adjustment);
  curves.adjustment = AdjustmentSpec(AdjustmentType::curves);
  LumatelLayer gradient(Uuid::random(), "Gradient Fill", LumatelLayerKind::fill);
  gradient.fill = FillSpec(FillKind::linearGradient);
  gradient.isVisible = false;
  LumatelLayer text(Uuid::random(), "Hello", LumatelLayerKind::text);
  text.text = TextSpec("Hello\nworld");
  LumatelLayer star(Uuid::random(), "Star", LumatelLayerKind::shape);
  star.shape = ShapeSpec(ShapeKind::star);
  star.effects.shadowOn = true;
  star.effects.strokeOn = true;
  star.effects.strokeWidth = 5.5;

  LumatelLayer leaf = LumatelLayer::pixelLayer("Leaf", grid);
  putTile(*leaf.pixels, 5, patternTile(7));
  LumatelLayer inner(Uuid::random(), "Inner", LumatelLayerKind::group);
  // Groups are built from the inside out, since each child is moved into its parent. A layer must
  // have its tiles and settings before its move; afterwards the local variable no longer holds
  // them.
  inner.children.push_back(std::move(leaf));
  inner.isExpanded = false;
  LumatelLayer middle(Uuid::random(), "Middle", LumatelLayerKind::group);
  middle.children.push_back(std::move(text));
  middle.children.push_back(std::move(inner));
  middle.mask = TileSet(grid);
  putTile(*middle.mask, 3, patternTile(8));
  LumatelLayer outer(Uuid::random(), "Outer", LumatelLayerKind::group);
  outer.children.push_back(std::move(middle));
  outer.children.push_back(std::move(star));
  outer.blendMode = BlendMode::screen;

  // Follows outer to middle, then to inner (index 1, after the text) and to the leaf. The id has
  // to be read here: the local leaf was moved away above, and outer is moved into layers a few
  // lines down.
  const Uuid leafID = outer.children[0].children[1].children[0].id;
  std::vector<LumatelLayer> layers;
  layers.push_back(std::move(photo));
  layers.push_back(std::move(clipped));
  layers.push_back(std::move(curves));
  layers.push_back(std::move(gradient));
  layers.push_back(std::move(outer));
  // The tree goes in first, so that the active id names a layer the document holds, and the commit
  // comes last, so that the recorded state has both.
  document->setLayers(std::move(layers));
  document->setActiveID(leafID);
  document->commit("Build");
  return {document, leafID};
}

// Compares two optional rasters tile by tile. The ASSERT lines leave this helper alone, not the
// calling test, so after a mismatch the other fields and layers are still compared.
void expectSameRaster(const std::optional<TileSet>& written, const std::optional<TileSet>& read,
                      const std::string& what) {
  // Past this line both rasters are there or both are absent, which lets the code below look at
  // written alone before it dereferences read.
  ASSERT_EQ(written.has_value(), read.has_value()) << what;
  if (!written) return;
  ASSERT_EQ(written->grid(), read->grid()) << what;
  for (int i = 0; i < written->grid().count(); ++i) {
    const TilePtr& tile = written->tile(i);
    // A tile that is allocated but empty is not stored, so it has to come back as a missing tile,
    // just like one that was not there when written.
    if (!tile || tile->isEmpty()) {
      EXPECT_FALSE(read->tile(i)) << what << " tile " << i;
    } else {
      ASSERT_TRUE(read->tile(i)) << what << " tile " << i;
      EXPECT_EQ(bytesOf(*tile), bytesOf(*read->tile(i))) << what << " tile " << i;
    }
  }
}

// Compares two lists of layers in order and calls itself for the children, so one call covers a
// whole tree. The size check must stay an ASSERT, because read[k] is indexed by the length of
// written.
void expectSameLayers(const std::vector<LumatelLayer>& written,
                      const std::vector<LumatelLayer>& read) {
  ASSERT_EQ(written.size(), read.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    const LumatelLayer& a = written[k];
    const LumatelLayer& b = read[k];
    // The traces of nested calls add up, so a failure deep in the tree is reported with the names
    // of all the groups around it.
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.fillOpacity, b.fillOpacity);
    EXPECT_EQ(a.blendMode, b.blendMode);
    EXPECT_EQ(a.isVisible, b.isVisible);
    EXPECT_EQ(a.isLocked, b.isLocked);
    EXPECT_EQ(a.isClipping, b.isClipping);
    EXPECT_EQ(a.maskEnabled, b.maskEnabled);
    EXPECT_EQ(a.isExpanded, b.isExpanded);
    EXPECT_EQ(a.adjustment, b.adjustment);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.shape, b.shape);
    EXPECT_EQ(a.effects, b.effects);
    // A layer that was read starts its own life: its version is 0 whatever the written one had
    // reached, and its stamp differs from that of the written layer.
    EXPECT_EQ(b.version, 0);
    EXPECT_NE(a.versionStamp, b.versionStamp);
    expectSameRaster(a.pixels, b.pixels, "pixels");
    expectSameRaster(a.mask, b.mask, "mask");
    expectSameLayers(a.children, b.children);
  }
}

TEST(LumatelFileWriteTest, EveryLayerKindRoundTrips) {
  const Rich rich = richDocument();
  const Bytes file = LumatelFile::encode(*rich.document);
  const auto read = LumatelFile::decode(file);

  expectSameLayers(rich.document->layers(), read->layers());
  EXPECT_EQ(read->activeID(), rich.leaf);
  EXPECT_EQ(read->width(), 600);
  EXPECT_EQ(read->height(), 300);
  EXPECT_EQ(read->dpi(), 240);
  // Reading leaves a single history entry and no changes, so the "Build" step of the written
  // document does not travel in the file.
  ASSERT_EQ(read->history().size(), 1u);
  EXPECT_EQ(read->history()[0].name, "Open");
  EXPECT_EQ(read->changeCount(), 0);
  // Renders both trees and compares the results, which catches a difference in any setting that
  // matters to the picture but is missing from the field comparison.
  EXPECT_EQ(compositeLayers(read->layers(), read->grid(), read->cache()).fingerprint(),
            compositeLayers(rich.document->layers(), rich.document->grid(), rich.document->cache())
                .fingerprint());
  const std::optional<Image> preview = LumatelFile::thumbnail(file);
  ASSERT_TRUE(preview.has_value());
  // 600 x 300 scaled by 320/600 gives 320 x 160, so the preview keeps the proportions of the
  // canvas.
  EXPECT_EQ(preview->width(), 320);
  EXPECT_EQ(preview->height(), 160);

  // Reading and writing again gives the same manifest, apart from the date.
  Json first = parseJson(LumatelFile::manifest(file).first.toJson().dump());
  Json second = parseJson(LumatelFile::manifest(LumatelFile::encode(*read)).first.toJson().dump());
  // The two files are encoded one after the other and may carry different save times, so the date
  // is taken out of both before the comparison.
  first.erase("saved");
  second.erase("saved");
  EXPECT_EQ(first, second);
}

// Lists the keys in the order in which Json iterates over them. The checks of the field order rest
// on this being the order of the text.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Cuts the manifest out by hand, without the reader, so that its exact text can be checked. The
// length is the little-endian number in bytes 8 to 11, and the text starts at byte 12. The last
// byte is widened before its shift, since 24 places could otherwise reach the sign bit of an int.
// Nothing is checked against the file size, so the file must be complete.
std::string manifestText(const Bytes& file) {
  const std::uint32_t n =
      file[8] | file[9] << 8 | file[10] << 16 | static_cast<std::uint32_t>(file[11]) << 24;
  return std::string(file.begin() + 12, file.begin() + 12 + n);
}

TEST(LumatelFileWriteTest, ManifestIsCompactInFieldOrder) {
  const Rich rich = richDocument();
  // The manifest holds whole seconds, so the lower bound is rounded down as well. Without this, a
  // file saved at 5.7 s and stored as 5 s would seem older than a start at 5.6 s. The upper bound
  // needs no rounding, because dropping the fraction can only make the saved time earlier.
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const Bytes file = LumatelFile::encode(*rich.document);
  const auto after = std::chrono::system_clock::now();
  const std::string text = manifestText(file);
  // The text layer holds a line break, but JSON writes it as an escape, so a real one here could
  // come only from indented output.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find("\": "), std::string::npos);
  EXPECT_NE(text.find("Clipped \u00E9t\u00E9"), std::string::npos);  // UTF-8, not escaped

  const Json m = parseJson(text);
  EXPECT_EQ(keysOf(m),
            (std::vector<std::string>{"format", "formatVersion", "app", "width", "height", "dpi",
                                      "active", "layers", "thumbnail", "saved"}));
  EXPECT_EQ(m["format"], "Lumatel document");
  EXPECT_EQ(m["formatVersion"], 1);
  EXPECT_EQ(m["active"], rich.leaf.string());
  const auto saved = parseManifestDate(m["saved"].get<std::string>());
  ASSERT_TRUE(saved.has_value()) << m["saved"];
  EXPECT_EQ(manifestDateText(*saved), m["saved"]);
  // A 64-bit count of nanoseconds from 1970 reaches roughly from 1677 to 2262. These three dates
  // lie outside that span, so they come back unchanged only if the conversion works in a coarser
  // unit.
  for (const char* far : {"9999-12-31T23:59:59Z", "0000-01-01T00:00:00Z", "1600-03-01T12:00:00Z"}) {
    EXPECT_EQ(manifestDateText(*parseManifestDate(far)), far);
  }
  EXPECT_GE(*saved, before);
  EXPECT_LE(*saved, after);

  // The keys that begin each layer, whatever its kind. Because "fill" is one of them, the settings
  // of a fill layer are stored under "fillSpec".
  const std::vector<std::string> common = {"id",       "name",        "kind",    "opacity",
                                           "fill",     "blend",       "visible", "locked",
                                           "clipping", "maskEnabled", "expanded"};
  // Builds the full key list of a layer: the common keys, then those of its kind and its mask,
  // then effects and children at the end.
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> keys = common;
    keys.insert(keys.end(), extra.begin(), extra.end());
    keys.push_back("effects");
    keys.push_back("children");
    return keys;
  };
  const Json& layers = m["layers"];
  EXPECT_EQ(keysOf(layers[0]), with({"pixels", "mask"}));
  EXPECT_EQ(keysOf(layers[2]), with({"adjustment"}));
  EXPECT_EQ(keysOf(layers[3]), with({"fillSpec"}));
  // A group without a mask has no key of its own. What a layer lacks is left out, not written as
  // null.
  EXPECT_EQ(keysOf(layers[4]), with({}));
  EXPECT_EQ(keysOf(layers[4]["children"][0]), with({"mask"}));
  EXPECT_EQ(keysOf(layers[4]["children"][0]["children"][0]), with({"text"}));
  EXPECT_EQ(keysOf(layers[4]["children"][1]), with({"shape"}));
  EXPECT_EQ(layers[0]["kind"], "pixel");
  EXPECT_EQ(layers[0]["blend"], "multiply");
  EXPECT_EQ(layers[1]["blend"], "luminosity");
  // A mask without tiles is written as an empty list. Leaving the key out would read back as a
  // layer without a mask.
  EXPECT_EQ(layers[1]["mask"], Json::array());
  EXPECT_EQ(keysOf(layers[0]["pixels"][0]), (std::vector<std::string>{"i", "o", "n", "c"}));
}

// Offsets run back to back in blob order (pixels, mask, children, then the next layer), each
// list ascending, the preview last; blank tiles are not stored and incompressible ones raw.
TEST(LumatelFileWriteTest, BlobLaysOutTilesInOrder) {
  const Rich rich = richDocument();
  // A tile of colour without alpha: nothing to store.
  LumatelLayer& photo = rich.document->layers()[0];
  Bytes blank(kTileBytes, 0);
  // Sets the first byte of each pixel to 200 and leaves its alpha at 0, so the tile has bytes
  // other than zero but shows nothing.
  for (std::size_t k = 0; k < blank.size(); k += 4) blank[k] = 200;
  putTile(*photo.pixels, 1, blank);
  rich.document->commit("Blank");

  const Bytes file = LumatelFile::encode(*rich.document);
  const auto [manifest, blobStart] = LumatelFile::manifest(file);
  std::int64_t offset = 0;
  std::vector<std::pair<std::string, std::vector<std::int64_t>>> seen;
  // Visits the entries in the order the blob must have and keeps a running offset across all
  // layers. It is a std::function because a lambda held in auto could not call itself by name.
  const std::function<void(const std::vector<LumatelFile::LayerEntry>&)> walk =
      [&](const std::vector<LumatelFile::LayerEntry>& entries) {
        for (const auto& entry : entries) {
          for (const auto* list : {&entry.pixels, &entry.mask}) {
            // Skips a raster the layer does not have. A list that is there but empty passes on and
            // is recorded below with no indices, which keeps the two cases apart in seen.
            if (!*list) continue;
            std::vector<std::int64_t> indices;
            for (const LumatelFile::TileEntry& tile : **list) {
              // Each tile has to start exactly where the sum of the lengths so far ends, so a gap,
              // an overlap or a changed order fails here.
              EXPECT_EQ(tile.o, offset) << entry.name << " tile " << tile.i;
              offset += tile.n;
              indices.push_back(tile.i);
            }
            seen.emplace_back(entry.name, indices);
          }
          walk(entry.children);
        }
      };
  walk(manifest.layers);
  // Tile 1 of Photo's pixels is missing because it is blank. Middle comes before Leaf, as a
  // group's own mask precedes its children. Curves, Gradient Fill, Hello, Star, Inner and Outer
  // have no rasters and so do not appear.
  const std::vector<std::pair<std::string, std::vector<std::int64_t>>> expected = {
      {"Photo", {0, 4}},
      {"Photo", {1}},
      {"Clipped \u00E9t\u00E9", {2}},
      {"Clipped \u00E9t\u00E9", {}},
      {"Middle", {3}},
      {"Leaf", {5}}};
  EXPECT_EQ(seen, expected);
  // The pattern tile shrinks and is stored compressed; the noise tile is kept raw with its full
  // length.
  const auto& photoTiles = *manifest.layers[0].pixels;
  EXPECT_EQ(photoTiles[0].c, 1);
  EXPECT_LT(photoTiles[0].n, static_cast<std::int64_t>(kTileBytes));
  EXPECT_EQ(photoTiles[1].c, 0);
  EXPECT_EQ(photoTiles[1].n, static_cast<std::int64_t>(kTileBytes));
  ASSERT_TRUE(manifest.thumbnail.has_value());
  EXPECT_EQ(manifest.thumbnail->i, -1);
  EXPECT_EQ(manifest.thumbnail->c, 2);
  EXPECT_EQ(manifest.thumbnail->o, offset);
  // The preview follows the last tile directly and ends the file, so no bytes are left over behind
  // it.
  EXPECT_EQ(blobStart + offset + manifest.thumbnail->n, static_cast<std::int64_t>(file.size()));
  const Bytes png(file.begin() + blobStart + offset, file.end());
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 4), (Bytes{0x89, 'P', 'N', 'G'}));

  const auto read = LumatelFile::decode(file);
  EXPECT_FALSE(read->layers()[0].pixels->tile(1));
}

// A new document has one pixel layer without tiles. Its pixel list is there but empty, its mask is
// absent, and the preview therefore sits at offset 0 of the blob.
TEST(LumatelFileWriteTest, OneEmptyLayerStoresOnlyThePreview) {
  LumatelDocument document(300, 200);
  const Bytes file = LumatelFile::encode(document);
  const auto [manifest, blobStart] = LumatelFile::manifest(file);
  ASSERT_EQ(manifest.layers.size(), 1u);
  ASSERT_TRUE(manifest.layers[0].pixels.has_value());
  EXPECT_TRUE(manifest.layers[0].pixels->empty());
  EXPECT_FALSE(manifest.layers[0].mask.has_value());
  ASSERT_TRUE(manifest.thumbnail.has_value());
  EXPECT_EQ(manifest.thumbnail->o, 0);
  EXPECT_EQ(blobStart + manifest.thumbnail->n, static_cast<std::int64_t>(file.size()));
  const auto read = LumatelFile::decode(file);
  ASSERT_EQ(read->layers().size(), 1u);
  EXPECT_TRUE(read->layers()[0].pixels->isEmpty());
}

// Records every piece the encoder hands over.
struct RecordingSink final : ByteSink {
  std::vector<std::size_t> pieces;
  Bytes all;
  void write(std::span<const std::uint8_t> bytes) override {
    pieces.push_back(bytes.size());
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
};

TEST(LumatelFileWriteTest, SinkReceivesThePiecesInOrder) {
  const Rich rich = richDocument();
  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*rich.document, true);
  RecordingSink sink;
  LumatelFile::encode(snapshot, sink);
  const auto [manifest, blobStart] = LumatelFile::manifest(sink.all);
  // The header, the manifest, then one piece per stored part: no part is joined to another.
  ASSERT_EQ(sink.pieces.size(), 2u + 6u + 1u);
  EXPECT_EQ(sink.pieces[0], 12u);
  EXPECT_EQ(static_cast<std::int64_t>(sink.pieces[1]), blobStart - 12);
  EXPECT_EQ(sink.pieces.back(), static_cast<std::size_t>(manifest.thumbnail->n));
  // Runs over pieces 2 to 7, the tiles. A tile that would not shrink is stored raw, so none takes
  // more than kTileBytes.
  for (std::size_t k = 2; k + 1 < sink.pieces.size(); ++k) EXPECT_LE(sink.pieces[k], kTileBytes);
  expectSameLayers(snapshot.layers, LumatelFile::decode(sink.all)->layers());

  // A sink that fails stops the encoder with its own error.
  struct FailingSink final : ByteSink {
    int writes = 0;
    void write(std::span<const std::uint8_t>) override {
      // The first two writes are the header and the manifest, so the third fails on the first
      // tile, when the encoder is already at work on the blob.
      if (++writes == 3) throw std::runtime_error("disk full");
    }
  } failing;
  EXPECT_THROW(LumatelFile::encode(snapshot, failing), std::runtime_error);
}

// Tiles are compressed in parallel, but the blob is the one sequential storing gives.
TEST(LumatelFileWriteTest, ParallelStoringMatchesOneThread) {
  const Rich rich = richDocument();
  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*rich.document, false);
  const Bytes parallel = LumatelFile::encode(snapshot);
  Bytes single;
  {
    // The limit holds while this object lives. The braces end it before anything else runs, and
    // the encoding above ran without it.
    ConcurrencyLimit one(1);
    single = LumatelFile::encode(snapshot);
  }
  const auto a = LumatelFile::manifest(parallel), b = LumatelFile::manifest(single);
  Json ja = a.first.toJson(), jb = b.first.toJson();
  ja.erase("saved");
  jb.erase("saved");
  EXPECT_EQ(ja, jb);
  // Each blob is found through the start given for its own file, because the manifests in front
  // may differ in their date. With both end iterators given, blobs of unequal length also fail.
  EXPECT_TRUE(std::equal(parallel.begin() + a.second, parallel.end(), single.begin() + b.second,
                         single.end()));
}

TEST(LumatelFileWriteTest, WriterRefusesWhatCannotBeRead) {
  const Rich rich = richDocument();
  struct CountingSink final : ByteSink {
    std::size_t bytes = 0;
    void write(std::span<const std::uint8_t> b) override { bytes += b.size(); }
  };

  LumatelFile::Snapshot notFinite = LumatelFile::snapshot(*rich.document, false);
  // This is the Star layer inside Outer. JSON has no way to write NaN, so the whole snapshot has
  // to be refused.
  notFinite.layers[4].children[1].effects.shadowBlur = std::nan("");
  CountingSink sink;
  EXPECT_THROW(LumatelFile::encode(notFinite, sink), JsonEncodeError);
  // The refusal comes before the header is written, so a failed save hands nothing to the sink.
  // The same sink serves the next refusal, whose check relies on the count still being 0.
  EXPECT_EQ(sink.bytes, 0u);

  // Builds a tree of exactly depth levels: the pixel layer is the first, and the loop wraps it in
  // depth - 1 groups. A depth of 3 gives a group in a group around the layer.
  const auto chain = [&](int depth) {
    LumatelLayer layer = LumatelLayer::pixelLayer("Deepest", rich.document->grid());
    for (int d = 1; d < depth; ++d) {
      LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
      group.children.push_back(std::move(layer));
      layer = std::move(group);
    }
    LumatelFile::Snapshot snapshot{600, 300, 72, {}, std::nullopt, std::nullopt};
    snapshot.layers.push_back(std::move(layer));
    return snapshot;
  };
  EXPECT_THROW(LumatelFile::encode(chain(kMaxLayerDepth + 1), sink), JsonEncodeError);
  EXPECT_EQ(sink.bytes, 0u);
  // The limit itself is allowed: a tree of kMaxLayerDepth levels is both written and read, and one
  // level more is refused.
  const auto deepest = LumatelFile::decode(LumatelFile::encode(chain(kMaxLayerDepth)));
  const LumatelLayer* layer = &deepest->layers()[0];
  for (int d = 1; d < kMaxLayerDepth; ++d) layer = &layer->children.at(0);
  EXPECT_EQ(layer->name, "Deepest");

  // A name broken by another program is written readable.
  LumatelFile::Snapshot broken = LumatelFile::snapshot(*rich.document, false);
  // The byte C3 opens a two-byte UTF-8 character, but the bracket cannot continue it. Just the
  // broken byte is replaced by U+FFFD, which is EF BF BD in UTF-8, and the bracket stays.
  broken.layers[0].name = "bad \xC3(";
  EXPECT_EQ(LumatelFile::decode(LumatelFile::encode(broken))->layers()[0].name,
            "bad \xEF\xBF\xBD(");
}

}  // namespace
}  // namespace lumatel
