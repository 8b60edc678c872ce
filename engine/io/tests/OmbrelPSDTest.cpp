// PSD files of the sibling document: the bytes of the flat and layered forms, a written file
// read back, any layered PSD (ours with groups included) read as one flat list, and what the
// reader refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/io/BEReader.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/io/PSDError.h"
#include "engine/io/tests/OmbrelFixtures.h"
#include "engine/io/tests/PsdFixture.h"
#include "engine/io/tests/PsdWriteFixtures.h"
#include "engine/io/tests/WrittenPsd.h"

namespace lumatel {
namespace {

using namespace testing;
using psdfixture::File;
using psdfixture::Record;

// Assembles four bytes with the highest first, the byte order of PSD files, so 00 00 01 02 gives
// 258. Each byte is widened before shifting, so a byte of 128 or more cannot overflow a signed
// int. There is no bounds check: the caller must know that at + 3 is inside the vector.
std::uint32_t be32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Checks raw offsets first and the parsed planes afterwards, so a mistake shared by the writer and
// the parsing helper would still show in the offsets.
TEST(OmbrelPSD, FlatFileIsTheMergedPictureAfterAnEmptySection) {
  const std::shared_ptr<OmbrelDocument> document = sampleDocument();
  const std::vector<std::uint8_t> bytes = PSDFile::write(*document, false);
  // The offset is a sum: 26 bytes of header, 4 for an empty colour mode section, 4 for the length
  // of the image resources and 28 of resources. Writing one more resource block moves it, and the
  // two offsets below with it.
  EXPECT_EQ(be32At(bytes, 62), 0u) << "layer and mask information length";
  // With a layer section of zero length, the compression word follows its 4-byte length directly.
  // It is a big-endian 16-bit number, so the code 1 is stored as 0 then 1.
  EXPECT_EQ(bytes[66], 0);
  EXPECT_EQ(bytes[67], 1) << "the merged picture is PackBits";

  const WrittenPsd file = WrittenPsd::parse(bytes);
  EXPECT_EQ(file.channels, 4);
  EXPECT_EQ(file.width, 600u);
  EXPECT_EQ(file.height, 300u);
  EXPECT_TRUE(file.records.empty());
  // The merged picture is the plain composite: the hidden layer left out, no onion skin.
  const RGBABuffer flat = document->flattened();
  // The merged picture is stored as whole planes in the order red, green, blue, alpha, so a pixel
  // sits at y * width + x in each. The file holds straight colour and the buffer premultiplied
  // colour. They can be compared directly here only because (10, 10) lies in the opaque red of
  // "Paper", where both forms are equal.
  const RGBA8 straight = {file.merged[0][10 * 600 + 10], file.merged[1][10 * 600 + 10],
                          file.merged[2][10 * 600 + 10], file.merged[3][10 * 600 + 10]};
  EXPECT_EQ(straight, flat.pixel(10, 10));
  // (520, 220) lies inside the hidden green square and outside both other layers: "Paper" ends at
  // x = 300 and "Ink" at x = 500. An alpha above 0 here could therefore come only from the hidden
  // layer.
  EXPECT_EQ(file.merged[3][220 * 600 + 520], 0) << "the hidden layer shows in the merged picture";
}

// The four layers go through the four combinations of alpha lock and visibility, so each flag bit
// is seen alone, together with the other and absent. The last layer also carries the remaining
// settings that a record stores.
TEST(OmbrelPSD, LayeredRecordsCarryFlagsAndBoundsOnly) {
  const TileGrid grid(64, 32);
  std::vector<LayerPtr> layers;
  layers.push_back(rectLayer(grid, "plain", {2, 3, 10, 5}, {40, 50, 60, 255}));
  layers.push_back(rectLayer(grid, "locked alpha", {0, 0, 64, 32}, {0, 0, 0, 255}));
  layers.back()->alphaLocked = true;
  layers.push_back(std::make_shared<Layer>("hidden", grid));
  layers.back()->isVisible = false;
  layers.push_back(rectLayer(grid, "ÉAU", {60, 30, 4, 2}, {10, 10, 10, 128}));
  layers.back()->isVisible = false;
  layers.back()->alphaLocked = true;
  layers.back()->isClipping = true;
  layers.back()->blendMode = BlendMode::luminosity;
  layers.back()->opacity = 0.5;
  const OmbrelDocument document(64, 32, 72, std::move(layers), 0);

  const WrittenPsd file = WrittenPsd::parse(PSDFile::write(document, true));
  // The count is written as -4, which is 0xFFFC in 16 bits. In a PSD file a negative count means
  // that the first extra channel of the merged picture is its transparency, and the number of
  // layers is the absolute value.
  EXPECT_EQ(static_cast<std::uint16_t>(file.layerCount), 0xFFFC);
  ASSERT_EQ(file.records.size(), 4u);
  // Bit 0 of the flags is the alpha lock and bit 1 means hidden, so a layer with both has 3. The
  // bounds are edges, not sizes: the rectangle at x 2, y 3, 10 wide and 5 high becomes top 3, left
  // 2, bottom 8, right 12. A layer without pixels gets four zeros.
  const struct {
    std::uint8_t flags;
    std::int64_t top, left, bottom, right;
  } expected[] = {
      {0x00, 3, 2, 8, 12}, {0x01, 0, 0, 32, 64}, {0x02, 0, 0, 0, 0}, {0x03, 30, 60, 32, 64}};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const WrittenRecord& record = file.records[k];
    EXPECT_EQ(record.flags, expected[k].flags);
    EXPECT_EQ(record.top, expected[k].top);
    EXPECT_EQ(record.left, expected[k].left);
    EXPECT_EQ(record.bottom, expected[k].bottom);
    EXPECT_EQ(record.right, expected[k].right);
    ASSERT_EQ(record.channels.size(), 4u);
    // Channel ids run -1, 0, 1, 2: transparency comes first, then red, green and blue.
    for (std::size_t c = 0; c < 4; ++c) {
      EXPECT_EQ(record.channels[c].id, static_cast<std::int16_t>(c) - 1);
    }
    EXPECT_FALSE(record.mask);
    // The Unicode name is the single extra block expected, so a writer that starts to add another
    // block to its records fails here.
    EXPECT_EQ(record.blockKeys(), std::vector<std::string>{"luni"});
  }
  // A layer with empty bounds still needs its four channels, each reduced to the two-byte
  // compression word 0 (raw) with no rows after it.
  for (const WrittenChannel& channel : file.records[2].channels) {
    EXPECT_EQ(channel.data, (std::vector<std::uint8_t>{0, 0})) << "an empty layer's channel";
  }
  // 0.5 * 255 is 127.5, which is rounded up to 128. The short name replaces É by a single question
  // mark, although it takes two bytes in UTF-8, and the Unicode block keeps the true name. A
  // reader that ignores the block would lose the letter.
  const WrittenRecord& last = file.records[3];
  EXPECT_EQ(last.blendKey, "lum ");
  EXPECT_EQ(last.opacity, 128);
  EXPECT_EQ(last.clipping, 1);
  EXPECT_EQ(last.pascalText(), "?AU");
  EXPECT_EQ(last.unicodeName(), u"ÉAU");
}

// Opacity is a plain double that callers may set to anything, while the file has one byte for it.
// NaN needs its own case because it fails every comparison and can slip through a clamp, and
// converting it to an integer is undefined in C++. The value 1/255 must give 1 and not be cut down
// to 0.
TEST(OmbrelPSD, OpacityIsWrittenClamped) {
  const TileGrid grid(8, 8);
  const struct {
    double opacity;
    std::uint8_t byte;
  } cases[] = {{0.5, 128}, {1.5, 255}, {-0.2, 0}, {std::nan(""), 0}, {1.0 / 255, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opacity);
    std::vector<LayerPtr> layers{rectLayer(grid, "A", {0, 0, 8, 8}, {1, 2, 3, 255})};
    layers[0]->opacity = c.opacity;
    const OmbrelDocument document(8, 8, 72, std::move(layers), 0);
    EXPECT_EQ(WrittenPsd::parse(PSDFile::write(document, true)).records[0].opacity, c.byte);
  }
}

TEST(OmbrelPSD, WrittenFileReadsBack) {
  const std::shared_ptr<OmbrelDocument> original = sampleDocument();
  const std::shared_ptr<OmbrelDocument> back = PSDFile::read(PSDFile::write(*original, true));
  EXPECT_EQ(back->width(), 600);
  EXPECT_EQ(back->height(), 300);
  EXPECT_EQ(back->dpi(), 300);
  ASSERT_EQ(back->layers().size(), 3u);
  // The original has layer 1 active, yet the file comes back with the topmost layer active. The
  // choice is made by the reader and is not stored.
  EXPECT_EQ(back->activeIndex(), 2);
  EXPECT_FALSE(back->canUndo());
  for (std::size_t k = 0; k < 3; ++k) {
    const Layer& a = *original->layers()[k];
    const Layer& b = *back->layers()[k];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.name, a.name);
    // Ids are made anew on reading, so a document and its copy read from a file can be told apart
    // layer by layer.
    EXPECT_NE(b.id(), a.id());
    // Opacity passes through one byte, and rounding can move it by half a step at most. The 0.5 of
    // "Ink" is stored as 128 and returns as 128/255, about 0.502, which is that largest error.
    EXPECT_NEAR(b.opacity, a.opacity, 0.5 / 255);
    EXPECT_EQ(b.blendMode, a.blendMode);
    EXPECT_EQ(b.isVisible, a.isVisible);
    EXPECT_EQ(b.alphaLocked, a.alphaLocked);
    EXPECT_EQ(b.isClipping, a.isClipping);
    // The full lock has no place in what is written, so "Notes", locked in the original, comes
    // back unlocked. The alpha lock survives because it has its own flag bit.
    EXPECT_FALSE(b.isLocked);
    // Straightened and premultiplied again: within the rounding of the two.
    expectSamePixels(a, b, 1);
  }
}

// Without layer records the reader falls back to the merged picture and makes one layer from it,
// so layer names and settings are gone after a flat export.
TEST(OmbrelPSD, FlatFileReadsAsOneBackground) {
  const std::shared_ptr<OmbrelDocument> original = sampleDocument();
  const std::shared_ptr<OmbrelDocument> back = PSDFile::read(PSDFile::write(*original, false));
  ASSERT_EQ(back->layers().size(), 1u);
  EXPECT_EQ(back->layers()[0]->name, "Background");
  EXPECT_EQ(back->activeIndex(), 0);
  EXPECT_LE(largestDifference(original->flattened(), back->layers()[0]->toBuffer()), 1);

  // Three channels: opaque.
  File three;
  // The fixture has no fourth plane to take transparency from, so the reader has to fill alpha
  // with 255. Leaving it at 0 would make the whole picture invisible.
  three.channels = 3;
  three.layerSection = false;
  const std::shared_ptr<OmbrelDocument> opaque = PSDFile::read(three.build());
  EXPECT_EQ(opaque->layers()[0]->pixel(1, 1), (RGBA8{0, 0, 0, 255}));
}

// Groups, masks, fill opacity and private blocks are all stepped over; every layer that is not
// a group comes in one list, bottom first.
TEST(OmbrelPSD, OurLayeredFileWithGroupsReadsAsAFlatList) {
  const TileGrid grid(40, 20);
  std::vector<LumatelLayer> inner;
  inner.push_back(solidLayer("inner bottom", grid, {0, 0, 10, 10}, {0, 0, 255, 255}));
  LumatelLayer masked = solidLayer("inner masked", grid, {10, 0, 10, 10}, {0, 255, 0, 255});
  // Just one mask pixel is set, at (12, 2), and that same pixel is examined after reading. If the
  // reader applied the mask, the difference would appear there.
  masked.mask = TileSet(grid);
  masked.mask->setPixel(12, 2, {0, 0, 0, 255});
  // The normal opacity stays at 1, so a later value of 0.5 could come only from this setting.
  masked.fillOpacity = 0.5;
  inner.push_back(std::move(masked));
  std::vector<LumatelLayer> layers;
  layers.push_back(solidLayer("base", grid, {0, 0, 40, 20}, {255, 0, 0, 255}));
  layers.push_back(groupOf("group", std::move(inner)));
  LumatelLayer adjustment(Uuid::random(), "curves", LumatelLayerKind::adjustment);
  adjustment.adjustment = AdjustmentSpec(AdjustmentType::curves);
  layers.push_back(std::move(adjustment));
  const std::shared_ptr<LumatelDocument> ours = documentOf(40, 20, std::move(layers));

  const std::shared_ptr<OmbrelDocument> back = PSDFile::read(LumatelPSD::write(*ours));
  std::vector<std::string> names;
  for (const LayerPtr& layer : back->layers()) names.push_back(layer->name);
  // The group leaves no entry of its own and its children take its place in the order. The
  // adjustment layer has no pixels but is not a group, so it stays in the list as an empty layer.
  EXPECT_EQ(names, (std::vector<std::string>{"base", "inner bottom", "inner masked", "curves"}));
  EXPECT_EQ(back->layers()[2]->pixel(12, 2), (RGBA8{0, 255, 0, 255})) << "the mask was applied";
  EXPECT_EQ(back->layers()[2]->opacity, 1) << "fill opacity was read";
  EXPECT_TRUE(back->layers()[3]->isEmpty());
  EXPECT_EQ(back->activeIndex(), 3);
}

// Section records, of type 3 for the end marker and type 1 for an open folder, use up no number. A
// named layer does: the layer after "Named" is the third one made and becomes "Layer 3". The last
// record has a Unicode name block that yields no usable name, so it is numbered too.
TEST(OmbrelPSD, UnnamedLayersAreNumberedAmongTheLayersMade) {
  File file;
  file.records.push_back(Record::sectionRecord(3, "</Layer group>"));
  file.records.push_back(Record::color(0, 0, 2, 2, 1, 2, 3));
  file.records.push_back(Record::color(0, 0, 2, 2, 1, 2, 3).setName("Named"));
  file.records.push_back(Record::color(0, 0, 2, 2, 1, 2, 3));
  file.records.push_back(Record::sectionRecord(1, "Folder"));
  file.records.push_back(Record::color(0, 0, 2, 2, 1, 2, 3).with(psdfixture::luni(u"\0\0", false)));
  const std::shared_ptr<OmbrelDocument> document = PSDFile::read(file.build());
  std::vector<std::string> names;
  for (const LayerPtr& layer : document->layers()) names.push_back(layer->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Layer 1", "Named", "Layer 3", "Layer 4"}));
}

// Records exist here but none of them produces a layer. The reader must decide by the layers it
// made and not by the record count, or it would return a document with no layer at all.
TEST(OmbrelPSD, OnlySectionRecordsOpenFromTheMergedPicture) {
  File file;
  file.channels = 4;
  file.records.push_back(Record::sectionRecord(3, "</Layer group>"));
  file.records.push_back(Record::sectionRecord(2, "Folder"));
  // The two zeros are the compression word for raw data. Four planes of 4 x 4 follow, with colour
  // 200 and alpha 128 in straight form. Premultiplying gives 200 * 128 / 255, about 100.4, hence
  // the 100 expected below.
  std::vector<std::uint8_t> merged{0, 0};
  for (int k = 0; k < 4; ++k) {
    const std::vector<std::uint8_t> plane(16, k == 3 ? 128 : 200);
    merged.insert(merged.end(), plane.begin(), plane.end());
  }
  file.merged = merged;
  const std::shared_ptr<OmbrelDocument> document = PSDFile::read(file.build());
  ASSERT_EQ(document->layers().size(), 1u);
  EXPECT_EQ(document->layers()[0]->name, "Background");
  EXPECT_EQ(document->layers()[0]->pixel(3, 3), (RGBA8{100, 100, 100, 128}));
}

TEST(OmbrelPSD, RefusalsAndTheirTexts) {
  // Turns the outcome of a read into text, so that one table can hold every case. A file that
  // opens gives an empty string, which matches no expected message. An exception of another type
  // is not caught and fails the test.
  const auto refusal = [](const std::vector<std::uint8_t>& bytes) -> std::string {
    try {
      PSDFile::read(bytes);
    } catch (const BEReader::Short&) {
      return "short";
    } catch (const LumatelError& error) {
      return error.what();
    }
    return "";
  };
  const std::string notOurs = "This file is not an Ombrel document.";
  const std::string large =
      "The canvas in this file is larger than Ombrel can open (30,000 × 30,000 pixels).";
  // Starts from a valid file with one 4 x 4 layer and applies a single change, so each refusal has
  // one possible cause.
  const auto edited = [](std::function<void(File&)> edit) {
    File file;
    file.records.push_back(Record::color(0, 0, 4, 4, 1, 2, 3));
    edit(file);
    return file.build();
  };
  // The bytes removed from the end are the merged picture, 2 for its compression word and 3 * 16
  // for its planes, then the 4 before it, then 4 of the channel data. The lengths stored earlier
  // in the file still promise the removed bytes.
  std::vector<std::uint8_t> cut = edited([](File&) {});
  // Into the channel data: the merged picture (raw, three planes) is not read when there are
  // layers.
  cut.erase(cut.end() - (2 + 48) - 4 - 4, cut.end());
  // A width of 0 gets the same text as a side of 30,001, so one message covers both ends of the
  // allowed range. For the ZIP case only the compression code is changed to 2 and the data stays
  // as it was, so the refusal has to come from the code alone.
  const struct {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"version 2", edited([](File& f) { f.version = 2; }), notOurs},
      {"another signature", edited([](File& f) { f.signature = "8BPX"; }), notOurs},
      {"zero width", edited([](File& f) { f.width = 0; }), large},
      {"a side past 30,000", edited([](File& f) { f.height = 30001; }), large},
      {"16 bits", edited([](File& f) { f.depth = 16; }),
       "This Photoshop file uses a feature Lumatel can't read (16-bit color)."},
      {"CMYK", edited([](File& f) { f.mode = 4; }),
       "This Photoshop file uses a feature Lumatel can't read (color mode 4; only RGB)."},
      {"ZIP-compressed layer", edited([](File& f) { f.records[0].channels[1].data[1] = 2; }),
       "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed layers)."},
      {"no blend signature", edited([](File& f) { f.records[0].signature = "XXXX"; }),
       "The Ombrel document is damaged (layer record). Try File → Recover Autosaved Work."},
      {"cut short", cut, "short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.bytes), c.message);
  }
}

// At four bytes per pixel the full-canvas layer needs at least 720,000 bytes, and storage in whole
// tiles rounds that up. Two tiles' worth is too little and seven are enough. The second read gets
// a budget of its own, because the failed one may already have spent part of the first.
TEST(OmbrelPSD, ReadingSpendsFromTheBudget) {
  File file;
  file.width = 600;
  file.height = 300;
  file.records.push_back(Record::color(0, 0, 600, 300, 1, 2, 3));
  const std::vector<std::uint8_t> bytes = file.build();
  PlaneBudget small(2 * static_cast<std::int64_t>(kTileBytes));
  EXPECT_THROW(PSDFile::read(bytes, small), PlaneBudgetError);
  PlaneBudget enough(7 * static_cast<std::int64_t>(kTileBytes));
  EXPECT_NO_THROW(PSDFile::read(bytes, enough));
}

}  // namespace
}  // namespace lumatel
