// Tiles that keep their encoded forms: a save writes them as they are and compresses only the
// tiles that are new, a file written from kept bytes reads back exactly, forms read from a file
// that changed since are not trusted, and kept memory goes with its tiles and its cap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/io/KeptTileForms.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"
#include "engine/io/tests/ScratchFolder.h"
#include "engine/paint/BrushLibrary.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::patternTile;

using testing::ScratchFolder;
using testing::writeFile;

// A 1000 x 600 document (4 x 3 tiles): a layer of patterned tiles, one of them stored raw (noise
// that does not compress), and a masked layer of one colour.
std::shared_ptr<LumatelDocument> sampleDocument() {
  auto document = std::make_shared<LumatelDocument>(1000, 600, 300);
  const TileGrid grid = document->grid();
  LumatelLayer pattern = LumatelLayer::pixelLayer("Pattern", grid);
  for (int i = 0; i < grid.count(); ++i) {
    const Bytes bytes = patternTile(i);
    std::memcpy(pattern.pixels->writable(i).pixels(), bytes.data(), kTileBytes);
  }
  std::uint32_t noise = 12345;
  for (std::size_t k = 0; k < kTileBytes; ++k) {
    noise = noise * 1664525u + 1013904223u;
    pattern.pixels->writable(5).pixels()[k] = static_cast<std::uint8_t>(noise >> 24);
  }
  LumatelLayer flat = LumatelLayer::pixelLayer("Flat", grid);
  flat.pixels->fillAll(RGBA8{20, 40, 60, 255});
  flat.mask = TileSet(grid);
  flat.mask->fillAll(RGBA8{90, 90, 90, 90});
  std::vector<LumatelLayer> layers;
  layers.push_back(std::move(pattern));
  layers.push_back(std::move(flat));
  document->setLayers(std::move(layers));
  document->resetHistory();
  return document;
}

// The tiles a file stores (layers' pixels and masks), counted as the writer counts them.
std::size_t storedTiles(const LumatelDocument& document) {
  std::size_t count = 0;
  for (const LumatelLayer& layer : document.layers()) {
    for (const auto* set : {&layer.pixels, &layer.mask}) {
      if (!*set) continue;
      for (const TilePtr& tile : (*set)->tiles()) count += tile && !tile->isEmpty();
    }
  }
  return count;
}

struct Saved {
  Bytes bytes;
  TiledContainer::TileWork work;
};

Saved save(const LumatelDocument& document) {
  Saved saved;
  VectorSink sink(saved.bytes);
  saved.work = LumatelFile::encode(LumatelFile::snapshot(document, true), sink);
  return saved;
}

// The file with its `saved` time (the one part that records when it was written) blanked.
Bytes timeless(Bytes file) {
  const std::string key = "\"saved\":\"";
  const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
  EXPECT_NE(at, file.end());
  if (at != file.end()) std::fill_n(at + static_cast<std::ptrdiff_t>(key.size()), 20, '-');
  return file;
}

// Every tile of both documents' layers holds the same bytes.
void expectSamePixels(const LumatelDocument& a, const LumatelDocument& b) {
  ASSERT_EQ(a.layers().size(), b.layers().size());
  for (std::size_t l = 0; l < a.layers().size(); ++l) {
    for (const auto member : {&LumatelLayer::pixels, &LumatelLayer::mask}) {
      const std::optional<TileSet>& x = a.layers()[l].*member;
      const std::optional<TileSet>& y = b.layers()[l].*member;
      ASSERT_EQ(x.has_value(), y.has_value()) << l;
      if (!x) continue;
      const RGBABuffer bx = x->toBuffer(), by = y->toBuffer();
      EXPECT_EQ(std::memcmp(bx.data(), by.data(), bx.byteCount()), 0) << "layer " << l;
    }
  }
}

TEST(LumatelFileKeptFormsTest, ResavingAnUnchangedDocumentEncodesNothing) {
  const auto document = sampleDocument();
  const std::size_t tiles = storedTiles(*document);
  const Saved first = save(*document);
  EXPECT_EQ(first.work.encoded, tiles);
  EXPECT_EQ(first.work.reused, 0u);
  const Saved second = save(*document);
  EXPECT_EQ(second.work.encoded, 0u);
  EXPECT_EQ(second.work.reused, tiles);
  EXPECT_EQ(timeless(second.bytes), timeless(first.bytes));
  // The raw tile kept its mark, so it was not tried again either.
  ASSERT_NE(document->layers()[0].pixels->tile(5)->encoding(), nullptr);
  EXPECT_EQ(document->layers()[0].pixels->tile(5)->encoding()->format(), TiledContainer::kRawTile);
}

TEST(LumatelFileKeptFormsTest, AfterOneBrushStrokeOnlyTheTouchedTilesAreEncoded) {
  const auto document = sampleDocument();
  save(*document);
  const std::vector<TilePtr> before = document->layers()[1].pixels->tiles();
  const Uuid layer = document->layers()[1].id;
  document->paintStroke({{300, 100}, {420, 180}, {560, 190}}, BrushLibrary::builtIn().front(),
                        OmbrelColor(1, 0, 0, 1), layer, false);
  document->commit("Brush Stroke");
  std::size_t touched = 0;
  const std::vector<TilePtr>& after = document->layers()[1].pixels->tiles();
  for (std::size_t i = 0; i < after.size(); ++i) touched += after[i] != before[i];
  ASSERT_GT(touched, 0u);
  ASSERT_LT(touched, after.size());

  const Saved resaved = save(*document);
  EXPECT_EQ(resaved.work.encoded, touched);
  EXPECT_EQ(resaved.work.reused, storedTiles(*document) - touched);
  expectSamePixels(*LumatelFile::decode(resaved.bytes), *document);
}

TEST(LumatelFileKeptFormsTest, AFileWrittenFromKeptBytesReadsBackExactly) {
  ScratchFolder folder("lumatel-kept-");
  const auto document = sampleDocument();
  const fs::path original = folder.path / "original.lumatel";
  writeFile(original, save(*document).bytes);

  // Read from a file, every stored tile keeps its part there and is written from it.
  const auto opened = LumatelFile::decode(original);
  for (const LumatelLayer& layer : opened->layers()) {
    for (const TilePtr& tile : layer.pixels->tiles()) {
      if (tile) {
        EXPECT_NE(tile->encoding(), nullptr);
      }
    }
  }
  const Saved resaved = save(*opened);
  EXPECT_EQ(resaved.work.encoded, 0u);
  EXPECT_EQ(timeless(resaved.bytes), timeless(::lumatel::testing::readFile(original)));
  expectSamePixels(*LumatelFile::decode(resaved.bytes), *document);

  // Read from bytes in memory, no tile keeps anything that would hold them.
  const auto fromMemory = LumatelFile::decode(resaved.bytes);
  EXPECT_EQ(fromMemory->layers()[0].pixels->tile(0)->encoding(), nullptr);
}

// Another program writes over the file in place after it was opened: the parts kept there no
// longer match their checksums, so the tiles are compressed again and nothing of the other
// program's bytes reaches the new file.
TEST(LumatelFileKeptFormsTest, PartsOfAFileThatChangedAreEncodedAgain) {
  ScratchFolder folder("lumatel-kept-");
  const auto document = sampleDocument();
  const fs::path path = folder.path / "changed.lumatel";
  const Bytes file = save(*document).bytes;
  writeFile(path, file);
  const auto opened = LumatelFile::decode(path);

  Bytes overwritten = file;
  for (std::size_t k = file.size() / 2; k < file.size(); ++k) overwritten[k] ^= 0x5A;
  {
    std::fstream inPlace(path, std::ios::binary | std::ios::in | std::ios::out);
    inPlace.write(reinterpret_cast<const char*>(overwritten.data()),
                  static_cast<std::streamsize>(overwritten.size()));
  }
  const Saved resaved = save(*opened);
  EXPECT_GT(resaved.work.encoded, 0u);
  expectSamePixels(*LumatelFile::decode(resaved.bytes), *document);

  // Cut short, the same.
  fs::resize_file(path, 100);
  const Saved afterCut = save(*opened);
  // Only the raw tile, whose stored form is its own pixels, is written without compressing.
  EXPECT_EQ(afterCut.work.reused, 1u);
  EXPECT_EQ(afterCut.work.encoded, storedTiles(*opened) - 1);
  expectSamePixels(*LumatelFile::decode(afterCut.bytes), *document);
}

TEST(LumatelFileKeptFormsTest, KeptBytesGoWithTheirTiles) {
  const std::int64_t before = TiledContainer::keptBytesInMemory();
  {
    auto document = sampleDocument();
    const Saved saved = save(*document);
    EXPECT_GT(TiledContainer::keptBytesInMemory(), before);
    // A written copy of a tile never takes its form along.
    const TilePtr& kept = document->layers()[0].pixels->tile(0);
    ASSERT_NE(kept->encoding(), nullptr);
    EXPECT_EQ(Tile(*kept).encoding(), nullptr);
    // Nor does a tile that is not frozen ever keep one.
    Tile live;
    std::unique_ptr<const TileEncoding> form = TiledContainer::rawForm(TiledContainer::kRawTile);
    EXPECT_FALSE(live.keepEncoding(form));
    EXPECT_NE(form, nullptr);
  }
  EXPECT_EQ(TiledContainer::keptBytesInMemory(), before);
}

TEST(LumatelFileKeptFormsTest, StreamsAreKeptOnlyUnderTheCap) {
  const std::int64_t before = TiledContainer::keptBytesInMemory();
  const TiledContainer::KeepAllowance allowance(before + 150);
  const auto stream = [] { return std::make_unique<std::uint8_t[]>(100); };
  std::unique_ptr<std::uint8_t[]> first = stream();
  std::unique_ptr<const TileEncoding> kept = allowance.keep(TiledContainer::kLzfseTile, first, 100);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(first, nullptr);  // taken over
  EXPECT_EQ(kept->bytes().size(), 100u);
  EXPECT_EQ(TiledContainer::keptBytesInMemory(), before + 100);
  std::unique_ptr<std::uint8_t[]> second = stream();
  EXPECT_EQ(allowance.keep(TiledContainer::kLzfseTile, second, 100), nullptr);
  EXPECT_NE(second, nullptr);  // left with the caller
  kept.reset();
  EXPECT_EQ(TiledContainer::keptBytesInMemory(), before);
  EXPECT_NE(allowance.keep(TiledContainer::kLzfseTile, second, 100), nullptr);
}

}  // namespace
}  // namespace lumatel
