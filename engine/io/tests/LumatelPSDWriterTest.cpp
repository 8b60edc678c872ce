/*
 * Writes small documents as PSD, parses the bytes back into records, channels and a merged image,
 * and compares these with literal values or with planes taken from the source rasters. The usual
 * path is documentOf, then written, then the fields of the WrittenPsd. Channel data are compared
 * in packed form by way of the writer's own row packing, so those checks are about which pixels
 * are written and in what order, while the merged image is compared as plain planes. The last
 * tests turn to the size limits, the thread count and the sink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/document/LumatelRenderer.h"
#include "engine/io/ChannelPlanes.h"
#include "engine/io/ExportError.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/PrivateLayerBlock.h"
#include "engine/io/TextEncoding.h"
#include "engine/io/tests/PsdWriteFixtures.h"
#include "engine/io/tests/WrittenPsd.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using testing::documentOf;
using testing::groupOf;
using testing::patternLayer;
using testing::solidLayer;
using testing::WrittenPsd;
using testing::WrittenRecord;

using Bytes = std::vector<std::uint8_t>;

WrittenPsd written(const LumatelDocument& document) {
  return WrittenPsd::parse(LumatelPSD::write(document));
}

// The planes of a rectangle of a raster: red, green, blue, alpha.
PSDFile::ChannelPlanes planesOf(const TileSet& raster, const IRect& rect) {
  // The region is a buffer of its own whose origin is the corner of rect, so the planes are taken
  // from 0, 0 and not from rect.x, rect.y.
  return PSDFile::planes(raster.region(rect), {0, 0, rect.w, rect.h});
}

// Each colour channel of the record is exactly what packing the reference planes gives.
void expectChannelsOf(const WrittenRecord& record, const PSDFile::ChannelPlanes& planes,
                      std::int64_t w, std::int64_t h, const std::string& what) {
  // At least four, not exactly four, because a layer with a mask has a fifth channel after these.
  ASSERT_GE(record.channels.size(), 4u) << what;
  const std::int16_t ids[] = {-1, 0, 1, 2};
  // A record stores alpha first, under id -1, then red, green and blue. The planes come as red,
  // green, blue, alpha, so the first channel is matched with plane 3 and the others with planes 0
  // to 2.
  const std::size_t plane[] = {3, 0, 1, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(record.channels[k].id, ids[k]) << what;
    EXPECT_EQ(record.channels[k].data, LumatelPSD::rleChannel(planes[plane[k]], w, h))
        << what << ", channel " << ids[k];
  }
}

// The merged image has to equal the document's own flattened picture. Its planes are in the order
// red, green, blue, alpha, so they need no reordering as the channels of a record do.
void expectMergedIsFlattened(const WrittenPsd& file, const LumatelDocument& document) {
  const RGBABuffer flat = document.flattened();
  const PSDFile::ChannelPlanes planes = PSDFile::planes(flat, {0, 0, flat.width(), flat.height()});
  EXPECT_EQ(file.mergedCompression, 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(file.merged[k], planes[k]) << "merged plane " << k;
}

TEST(LumatelPSDWriterTest, OneOpaqueLayerFile) {
  // 600 x 300 crosses tile columns and rows, so the rows come from several tiles.
  const TileGrid grid(600, 300);
  auto document = documentOf(600, 300, {patternLayer("Photo", grid, {0, 0, 600, 300})}, 300);
  const Bytes bytes = LumatelPSD::write(*document);
  const WrittenPsd file = WrittenPsd::parse(bytes);

  const Bytes head(bytes.begin(), bytes.begin() + 26);
  // All numbers are big-endian: version 1, six reserved bytes, 4 channels, height 1 * 256 + 44 =
  // 300, width 2 * 256 + 88 = 600, 8 bits a channel and colour mode 3, which is RGB. Height comes
  // before width.
  const Bytes expectedHead = {'8', 'B', 'P', 'S', 0,  1, 0, 0, 0,  0, 0, 0, 0,
                              4,   0,   0,   1,   44, 0, 0, 2, 88, 0, 8, 0, 3};
  EXPECT_EQ(head, expectedHead);
  // One resource block, 0x03ED, which holds the resolution: an empty name, a length of 16, then
  // 300 as 16.16 fixed point (0x012C and a zero fraction) for each direction, each followed by its
  // units.
  const Bytes resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0,    0, 0, 0, 16, 0x01, 0x2C,
                           0,   0,   0,   1,   0,    1,    1, 0x2C, 0, 0, 0, 1,  0,    1};
  EXPECT_EQ(file.resources, resources);
  // The size of the number is the count of records. The minus sign tells a reader that the first
  // alpha channel of the merged image is its transparency.
  EXPECT_EQ(file.layerCount, -1);
  ASSERT_EQ(file.records.size(), 1u);
  const WrittenRecord& record = file.records[0];
  EXPECT_EQ(record.top, 0);
  EXPECT_EQ(record.left, 0);
  EXPECT_EQ(record.bottom, 300);
  EXPECT_EQ(record.right, 600);
  EXPECT_EQ(record.channels.size(), 4u);
  EXPECT_EQ(record.blendKey, "norm");
  EXPECT_EQ(record.opacity, 255);
  EXPECT_EQ(record.flags, 0);
  EXPECT_FALSE(record.mask);
  expectChannelsOf(record, planesOf(*document->layers()[0].pixels, {0, 0, 600, 300}), 600, 300,
                   "photo");
  EXPECT_EQ(file.globalMaskLength, 0u);
  expectMergedIsFlattened(file, *document);
  EXPECT_EQ(file.merged[3], Bytes(600 * 300, 255));
}

TEST(LumatelPSDWriterTest, RecordsFollowTheTreeBottomFirst) {
  const TileGrid grid(8, 8);
  const auto pixel = [&](const std::string& name) { return LumatelLayer::pixelLayer(name, grid); };
  const std::string divider = "</Layer group>";
  struct Case {
    const char* what;
    std::vector<LumatelLayer> layers;
    std::vector<std::string> names;
  };
  // A group becomes a divider, then its contents, then its own record, because the file runs from
  // the bottom up. For G holding H and y this gives the divider of G, the divider of H, x, H, y,
  // G. The table is not const, since the layers are moved out of it.
  Case cases[] = {
      {"group between layers",
       {pixel("A"), groupOf("G", {pixel("c1"), pixel("c2")}), pixel("B")},
       {"A", divider, "c1", "c2", "G", "B"}},
      {"empty group", {groupOf("E", {})}, {divider, "E"}},
      {"nested groups",
       {groupOf("G", {groupOf("H", {pixel("x")}), pixel("y")})},
       {divider, divider, "x", "H", "y", "G"}},
  };
  for (Case& c : cases) {
    auto document = documentOf(8, 8, std::move(c.layers));
    const WrittenPsd file = written(*document);
    std::vector<std::string> names;
    for (const WrittenRecord& r : file.records) names.push_back(r.pascalText());
    EXPECT_EQ(names, c.names) << c.what;
    // Dividers count as records too, so a group adds two: the empty group E gives -2.
    EXPECT_EQ(file.layerCount, -static_cast<int>(c.names.size())) << c.what;
  }
}

TEST(LumatelPSDWriterTest, SectionBlocksAndBlockOrder) {
  const TileGrid grid(8, 8);
  LumatelLayer faded = LumatelLayer::pixelLayer("faded", grid);
  faded.fillOpacity = 0.5;
  LumatelLayer broken(Uuid::random(), "broken", LumatelLayerKind::fill);
  broken.fill = FillSpec(FillKind::solid);
  // The private block of this layer cannot be encoded. The layer is still written, just without
  // that block, and the save as a whole does not fail.
  broken.fill->angle = std::nan("");  // no JSON can hold it
  LumatelLayer open = groupOf("open", {LumatelLayer::pixelLayer("plain", grid)});
  open.blendMode = BlendMode::screen;
  open.fillOpacity = 0.5;  // groups never get a fill block
  LumatelLayer closed = groupOf("closed", {faded, broken}, false);
  closed.blendMode = BlendMode::multiply;
  auto document = documentOf(8, 8, {open, closed});
  const WrittenPsd file = written(*document);

  // The payload of a section block: the type as a big-endian number of four bytes, followed for a
  // group by 8BIM and its blend key. A divider has the type alone.
  const auto lsct = [](std::uint32_t type, const std::string& key) {
    Bytes payload = {0, 0, 0, static_cast<std::uint8_t>(type)};
    if (!key.empty()) {
      for (char ch : "8BIM" + key) payload.push_back(static_cast<std::uint8_t>(ch));
    }
    return payload;
  };
  struct Expected {
    const char* name;
    std::vector<std::string> keys;
    Bytes section;  // empty: no "lsct"
  };
  // Section type 3 marks a divider, 1 an open group and 2 a closed one. The order of the keys
  // matters as well: the name comes first and the private block last.
  const Expected expected[] = {
      {"</Layer group>", {"luni", "lsct"}, lsct(3, "")},
      {"plain", {"luni", "Qaro"}, {}},
      {"open", {"luni", "lsct", "Qaro"}, lsct(1, "scrn")},
      {"</Layer group>", {"luni", "lsct"}, lsct(3, "")},
      {"faded", {"luni", "iOpa", "Qaro"}, {}},
      {"broken", {"luni"}, {}},
      {"closed", {"luni", "lsct", "Qaro"}, lsct(2, "mul ")},
  };
  ASSERT_EQ(file.records.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const WrittenRecord& r = file.records[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.pascalText(), e.name);
    EXPECT_EQ(r.blockKeys(), e.keys) << e.name;
    if (!e.section.empty()) {
      ASSERT_TRUE(r.block("lsct")) << e.name;
      EXPECT_EQ(*r.block("lsct"), e.section) << e.name;
    }
    // The private block is optional: dividers have none, and neither has the layer with the NaN.
    // Where it is present beside a section block, the record is a group.
    if (const Bytes* block = r.block("Qaro")) {
      const auto extra = LumatelPSD::readPrivateBlock(*block);
      ASSERT_TRUE(extra) << e.name;
      EXPECT_EQ(extra->kind, r.block("lsct") ? "group" : "pixel") << e.name;
    }
  }
  // A divider is a plain normal record over nothing.
  const WrittenRecord& divider = file.records[0];
  EXPECT_EQ(divider.blendKey, "norm");
  EXPECT_EQ(divider.opacity, 255);
  EXPECT_EQ(divider.clipping, 0);
  EXPECT_EQ(divider.flags, 0);
  // Two zero bytes are the code for uncompressed data with no rows behind it. The channels are
  // still listed, as each record needs them.
  for (const auto& channel : divider.channels) EXPECT_EQ(channel.data, Bytes({0, 0}));
}

TEST(LumatelPSDWriterTest, ChannelsCoverTheContentBounds) {
  const TileGrid grid(300, 280);
  LumatelLayer adjustment(Uuid::random(), "Levels", LumatelLayerKind::adjustment);
  adjustment.adjustment = AdjustmentSpec(AdjustmentType::levels);
  struct Case {
    const char* what;
    LumatelLayer layer;
    IRect bounds;  // empty: no content
  };
  // The single pixel lies in the last column and row of the canvas. The transparent layer was
  // filled, yet it has no content, because the bounds follow alpha and not the presence of tiles.
  Case cases[] = {
      {"part of a layer", patternLayer("part", grid, {10, 20, 30, 40}), {10, 20, 30, 40}},
      {"across tile borders",
       patternLayer("wide", grid, {200, 100, 90, 170}, 128),
       {200, 100, 90, 170}},
      {"a single pixel",
       solidLayer("dot", grid, {299, 279, 1, 1}, {9, 8, 7, 255}),
       {299, 279, 1, 1}},
      {"empty pixel layer", LumatelLayer::pixelLayer("empty", grid), {}},
      {"transparent pixels", solidLayer("clear", grid, {0, 0, 50, 50}, {0, 0, 0, 0}), {}},
      {"adjustment", adjustment, {}},
  };
  for (Case& c : cases) {
    auto document = documentOf(300, 280, {c.layer});
    const WrittenPsd file = written(*document);
    ASSERT_EQ(file.records.size(), 1u) << c.what;
    const WrittenRecord& r = file.records[0];
    EXPECT_EQ(r.top, c.bounds.y) << c.what;
    EXPECT_EQ(r.left, c.bounds.x) << c.what;
    EXPECT_EQ(r.bottom, c.bounds.y + c.bounds.h) << c.what;
    EXPECT_EQ(r.right, c.bounds.x + c.bounds.w) << c.what;
    ASSERT_EQ(r.channels.size(), 4u) << c.what;
    // Without content the rectangle is all zeros and each channel is just its compression code.
    // The loop then moves on, because the adjustment layer has no pixels to dereference below.
    if (c.bounds.isEmpty()) {
      for (const auto& channel : r.channels) {
        EXPECT_EQ(channel.length, 2u) << c.what;
        EXPECT_EQ(channel.data, Bytes({0, 0})) << c.what;
      }
      continue;
    }
    for (const auto& channel : r.channels) {
      // The compression code and one count a row come before the packed rows.
      EXPECT_GT(channel.length, 2u + 2u * static_cast<std::uint32_t>(c.bounds.h)) << c.what;
    }
    expectChannelsOf(r, planesOf(*c.layer.pixels, c.bounds), c.bounds.w, c.bounds.h, c.what);
  }
}

TEST(LumatelPSDWriterTest, GeneratedLayersArePixelsOfTheirContent) {
  const TileGrid grid(320, 200);
  LumatelLayer fill(Uuid::random(), "Fill", LumatelLayerKind::fill);
  fill.fill = FillSpec(FillKind::linearGradient);
  LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
  shape.shape = ShapeSpec(ShapeKind::ellipse);
  shape.shape->x = 30;
  shape.shape->y = 20;
  shape.effects.strokeOn = true;  // in the merged image only
  LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
  text.text = TextSpec("Hi");
  // Which pixels the glyphs cover depends on the font found, so the expected bounds are taken from
  // the rendered raster and not written as numbers.
  text.text->fontFamily = "DejaVu Sans";
  text.effects.shadowOn = true;
  for (const LumatelLayer* generated : {&fill, &shape, &text}) {
    const LumatelLayer& layer = *generated;
    auto document = documentOf(320, 200, {layer});
    const WrittenPsd file = written(*document);
    // The raster of the content alone, before effects. The record has to hold exactly this, while
    // the merged image shows the stroke and the shadow.
    const RenderCache::Raster raster =
        LumatelRenderer::contentRaster(layer, document->grid(), document->cache());
    ASSERT_TRUE(raster) << layer.name;
    const IRect bounds = raster->contentBounds().value();
    const WrittenRecord& r = file.records.at(0);
    EXPECT_EQ(r.left, bounds.x) << layer.name;
    EXPECT_EQ(r.top, bounds.y) << layer.name;
    expectChannelsOf(r, planesOf(*raster, bounds), bounds.w, bounds.h, layer.name);
    expectMergedIsFlattened(file, *document);
    const auto extra = LumatelPSD::readPrivateBlock(*r.block("Qaro"));
    ASSERT_TRUE(extra) << layer.name;
    EXPECT_EQ(extra->kind, rawValue(layer.kind));
    // The effects are not in the record's pixels, so the private block has to carry them for the
    // layer to stay editable.
    EXPECT_EQ(extra->effects, layer.effects) << layer.name;
  }
}

TEST(LumatelPSDWriterTest, OpacityAndFillOpacityBytes) {
  const double nan = std::nan("");
  struct Case {
    double opacity, fill;
    std::uint8_t opacityByte;
    std::optional<std::uint8_t> fillByte;  // none: no "iOpa" block
  };
  // Values are held to 0 to 1, multiplied by 255 and rounded, with NaN as 0: 0.5 gives 127.5 and
  // so 128, 0.333 gives 84.9 and so 85, 0.002 gives 0.51 and so 1. The fill block depends on the
  // value and not on the byte: 0.999 rounds to 255 but is still written, while 1.2 is held to 1
  // and is left out.
  const Case cases[] = {
      {0.5, 1, 128, std::nullopt},
      {1, 0.5, 255, 128},
      {1.7, 1.2, 255, std::nullopt},
      {-0.3, 0, 0, 0},
      {nan, nan, 0, 0},
      {0.333, 0.999, 85, 255},
      {0.002, -1, 1, 0},
  };
  const TileGrid grid(4, 4);
  for (const Case& c : cases) {
    LumatelLayer layer = solidLayer("L", grid, {0, 0, 4, 4}, {10, 20, 30, 255});
    layer.opacity = c.opacity;
    layer.fillOpacity = c.fill;
    auto document = documentOf(4, 4, {layer});
    const WrittenRecord r = written(*document).records.at(0);
    EXPECT_EQ(r.opacity, c.opacityByte) << c.opacity;
    const Bytes* block = r.block("iOpa");
    // An ASSERT, because the byte is read from fillByte below whenever a block was found.
    ASSERT_EQ(block != nullptr, c.fillByte.has_value()) << c.fill;
    if (block) {
      EXPECT_EQ(*block, Bytes({*c.fillByte, 0, 0, 0})) << c.fill;
    }
  }
}

TEST(LumatelPSDWriterTest, RecordFieldsOfModesClippingAndVisibility) {
  const TileGrid grid(16, 16);
  LumatelLayer base = solidLayer("base", grid, {0, 0, 16, 16}, {200, 100, 50, 255});
  LumatelLayer hidden = solidLayer("hidden", grid, {4, 4, 8, 8}, {0, 0, 255, 255});
  hidden.isVisible = false;
  hidden.blendMode = BlendMode::multiply;
  LumatelLayer clipped = solidLayer("clipped", grid, {0, 0, 2, 2}, {0, 255, 0, 255});
  clipped.isClipping = true;
  clipped.blendMode = BlendMode::luminosity;
  auto document = documentOf(16, 16, {base, hidden, clipped});
  const WrittenPsd file = written(*document);
  ASSERT_EQ(file.records.size(), 3u);
  // Bit 0x02 means hidden. A visible layer has it clear, so the clipped layer below has flags of
  // 0.
  EXPECT_EQ(file.records[1].flags, 0x02);
  EXPECT_EQ(file.records[1].blendKey, "mul ");
  EXPECT_EQ(file.records[2].clipping, 1);
  EXPECT_EQ(file.records[2].flags, 0);
  EXPECT_EQ(file.records[2].blendKey, "lum ");
  // The hidden layer keeps its pixels but is missing from the merged image.
  expectChannelsOf(file.records[1], planesOf(*hidden.pixels, {4, 4, 8, 8}), 8, 8, "hidden");
  expectMergedIsFlattened(file, *document);
  EXPECT_EQ(file.merged[2][6 * 16 + 6], 50);
}

TEST(LumatelPSDWriterTest, MasksCoverTheWholeCanvas) {
  const TileGrid grid(270, 20);  // two tile columns
  TileSet partial(grid);
  // The strip crosses the border between the two tile columns. The values wrap at 256: 250 * 3 =
  // 750 is stored as 238, and 256 * 3 = 768 as 0, which hides nothing.
  for (int x = 250; x < 262; ++x) {
    const auto hidden = static_cast<std::uint8_t>(x * 3);
    partial.setPixel(x, 5, {hidden, hidden, hidden, hidden});
  }
  struct Case {
    const char* what;
    bool group;
    bool enabled;
    TileSet mask;
  };
  const Case cases[] = {
      {"mask on", false, true, partial},
      {"mask off", false, false, partial},
      {"mask without tiles", false, true, TileSet(grid)},
      {"group mask", true, false, partial},
  };
  for (const Case& c : cases) {
    LumatelLayer layer = solidLayer("L", grid, {0, 0, 3, 3}, {1, 2, 3, 255});
    if (c.group) layer = groupOf("G", {layer});
    layer.mask = c.mask;
    layer.maskEnabled = c.enabled;
    auto document = documentOf(270, 20, {layer});
    const WrittenPsd file = written(*document);
    // The record of a group follows its divider and its child, so the last record is the one with
    // the mask for the single layer and for the group alike.
    const WrittenRecord& r = file.records.back();
    ASSERT_TRUE(r.mask) << c.what;
    EXPECT_EQ(r.mask->top, 0) << c.what;
    EXPECT_EQ(r.mask->left, 0) << c.what;
    EXPECT_EQ(r.mask->bottom, 20) << c.what;
    EXPECT_EQ(r.mask->right, 270) << c.what;
    EXPECT_EQ(r.mask->defaultColor, 255) << c.what;
    // Bit 0x02 here means that the mask is switched off. Its pixels are written all the same, so
    // switching it off loses nothing.
    EXPECT_EQ(r.mask->flags, c.enabled ? 0 : 0x02) << c.what;
    ASSERT_EQ(r.channels.size(), 5u) << c.what;
    EXPECT_EQ(r.channels[4].id, -2) << c.what;
    Bytes expected(270 * 20, 255);
    // A mask in the document stores how much is hidden, the file how much is shown, hence 255
    // minus the value: 238 at x = 250 becomes 17. The other rows, and a mask without tiles, come
    // out as 255.
    for (int x = 0; x < 270; ++x) expected[5 * 270 + x] = 255 - c.mask.alpha(x, 5);
    EXPECT_EQ(WrittenPsd::plane(r.channels[4], 270, 20), expected) << c.what;
    const auto extra = LumatelPSD::readPrivateBlock(*r.block("Qaro"));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->maskEnabled, c.enabled) << c.what;
  }
}

TEST(LumatelPSDWriterTest, NamesInPascalAndUnicodeForms) {
  struct Case {
    std::string name;
    std::string pascal;      // the bytes after the length byte
    std::size_t pascalSize;  // with the length byte and padding
    std::size_t luniSize;    // payload
  };
  // Pascal names are padded to a multiple of 4 with the length byte: "Sky" fills 4, while "Skys"
  // needs 5 and takes 8. The Unicode block holds a count of four bytes and two bytes a unit,
  // padded the same way: "Sky" needs 10 and takes 12. The sunrise counts as two units but becomes
  // a single question mark. The Pascal form is cut at 255 bytes, the Unicode form is not.
  const Case cases[] = {
      {"Sky", "Sky", 4, 12},
      {"Skys", "Skys", 8, 12},
      {"é", "?", 4, 8},
      {"", "", 4, 4},
      {"Ünïcødé layer ✓ sunrise 🌄 over the bay", "?n?c?d? layer ? sunrise ? over the bay", 40, 84},
      {std::string(300, 'a'), std::string(255, 'a'), 256, 4 + 600},
  };
  const TileGrid grid(2, 2);
  for (const Case& c : cases) {
    auto document = documentOf(2, 2, {LumatelLayer::pixelLayer(c.name, grid)});
    const WrittenRecord r = written(*document).records.at(0);
    EXPECT_EQ(r.pascalText(), c.pascal) << c.name;
    EXPECT_EQ(r.pascal.size(), c.pascalSize) << c.name;
    // From the end of the text to the end of the field there must be nothing but zeros.
    for (std::size_t i = 1 + c.pascal.size(); i < r.pascal.size(); ++i) EXPECT_EQ(r.pascal[i], 0);
    ASSERT_TRUE(r.block("luni"));
    EXPECT_EQ(r.block("luni")->size(), c.luniSize) << c.name;
    EXPECT_EQ(r.unicodeName(), utf16(c.name)) << c.name;
  }
}

TEST(LumatelPSDWriterTest, OddLayerInformationIsPadded) {
  const TileGrid grid(2, 1);
  // Red packs as a literal of two bytes (3 bytes), the other planes as runs (2 bytes): with the
  // compression codes and row counts the channel data add up to 25 bytes.
  LumatelLayer odd = LumatelLayer::pixelLayer("odd", grid);
  odd.pixels->setPixel(0, 0, {10, 5, 5, 255});
  odd.pixels->setPixel(1, 0, {20, 5, 5, 255});
  // Here all four planes pack as runs, so the channel data add up to 4 * 4 + 4 * 2 = 24 bytes and
  // no padding is needed.
  LumatelLayer even = solidLayer("even", grid, {0, 0, 2, 1}, {5, 5, 5, 255});
  struct Case {
    const char* what;
    LumatelLayer layer;
    bool padded;
  };
  const Case cases[] = {{"odd", odd, true}, {"even", even, false}};
  for (const Case& c : cases) {
    auto document = documentOf(2, 1, {c.layer});
    const Bytes bytes = LumatelPSD::write(*document);
    const WrittenPsd file = WrittenPsd::parse(bytes);
    EXPECT_EQ(file.padding.has_value(), c.padded) << c.what;
    if (file.padding) {
      EXPECT_EQ(*file.padding, 0) << c.what;
    }
    EXPECT_EQ(file.layerInfoLength % 2, 0u) << c.what;
    // The 8 bytes are the length field in front of the layer information and the empty global
    // mask's length field after it, four bytes each.
    EXPECT_EQ(file.layerAndMaskLength, file.layerInfoLength + 8) << c.what;
  }
}

TEST(LumatelPSDWriterTest, ResolutionFieldHoldsTheDpi) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double dpi;
    std::uint32_t field;
  };
  // The field is 16.16 fixed point, so 72.5 is 72 in the upper half and 0x8000 in the lower.
  // Anything below 1, even minus infinity, becomes 1, and NaN becomes 72. 65535.5 still fits
  // exactly; from 65536 on the field stays at its largest value.
  const Case cases[] = {
      {300, 300u << 16},   {72.5, 72u << 16 | 0x8000}, {0.25, 1u << 16},       {0, 1u << 16},
      {-inf, 1u << 16},    {std::nan(""), 72u << 16},  {65535.5, 0xFFFF8000u}, {65536, 0xFFFFFFFFu},
      {1e12, 0xFFFFFFFFu}, {inf, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PSDFile::resolutionField(c.dpi), c.field) << c.dpi;
    auto document = documentOf(1, 1, {}, c.dpi);
    const WrittenPsd file = written(*document);
    // The resource's own header takes 12 bytes, so the horizontal resolution is at bytes 12 to 15,
    // high byte first.
    const std::uint32_t stored = static_cast<std::uint32_t>(file.resources[12]) << 24 |
                                 file.resources[13] << 16 | file.resources[14] << 8 |
                                 file.resources[15];
    EXPECT_EQ(stored, c.field) << c.dpi;
  }
}

TEST(LumatelPSDWriterTest, DocumentsBeyondTheFormatAreRefusedBeforeAnyByte) {
  const TileGrid one(1, 1);
  const auto layers = [&](int n) {
    std::vector<LumatelLayer> out;
    for (int i = 0; i < n; ++i) out.push_back(LumatelLayer::pixelLayer("L", one));
    return out;
  };
  std::vector<LumatelLayer> groups;
  // Each empty group needs its divider and its own record, so 16,384 groups make 32,768 records,
  // one more than a signed 16-bit count can hold.
  for (int i = 0; i < 16'384; ++i) groups.push_back(groupOf("G", {}));
  struct Case {
    const char* what;
    int width, height;
    std::vector<LumatelLayer> layers;
    bool refused;
  };
  // Each limit is tried at the last allowed value and at the first refused one. Width and height
  // are both tested, as either one alone must lead to a refusal.
  Case cases[] = {
      {"30,000 wide", 30'000, 1, {}, false},
      {"30,001 wide", 30'001, 1, {}, true},
      {"30,001 high", 1, 30'001, {}, true},
      {"32,767 records", 1, 1, layers(32'767), false},
      {"32,768 records", 1, 1, layers(32'768), true},
      {"16,384 empty groups make 32,768 records", 1, 1, groups, true},
  };
  for (Case& c : cases) {
    auto document = documentOf(c.width, c.height, std::move(c.layers));
    testing::RecordingSink sink;
    if (!c.refused) {
      LumatelPSD::write(*document, sink);
      EXPECT_FALSE(sink.pieces.empty()) << c.what;
      continue;
    }
    try {
      LumatelPSD::write(*document, sink);
      ADD_FAILURE() << c.what << " was written";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.kind(), ExportError::Kind::cannotEncode) << c.what;
      EXPECT_STREQ(error.what(), "The picture could not be saved as PSD.") << c.what;
    }
    // The limits are checked before the header goes out, so a refused document leaves nothing half
    // written at the sink.
    EXPECT_TRUE(sink.pieces.empty()) << c.what;
  }
}

TEST(LumatelPSDWriterTest, SectionLengthsStopAt32Bits) {
  constexpr std::uint64_t kMax = 0xFFFFFFFFu;
  struct Case {
    std::uint64_t records, channels;
    std::optional<PSDFile::SectionLengths> lengths;  // none: refused
  };
  // The layer information is 2 bytes for the count plus both parts, rounded up to an even number,
  // and the whole section is 8 more: 101 + 40 + 2 = 143 becomes 144, then 152. At kMax - 13 the
  // total is kMax - 1 and fits. At kMax - 12 the sum is odd, so padding lifts the total to kMax +
  // 1, which is refused.
  const Case cases[] = {
      {100, 40, PSDFile::SectionLengths{142, 150, false}},
      {101, 40, PSDFile::SectionLengths{144, 152, true}},
      {kMax - 13, 2, PSDFile::SectionLengths{kMax - 9, kMax - 1, false}},
      {kMax - 14, 2, PSDFile::SectionLengths{kMax - 9, kMax - 1, true}},
      {kMax - 12, 2, std::nullopt},
      {kMax, kMax, std::nullopt},
      {kMax + 1, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.lengths) {
      EXPECT_EQ(PSDFile::sectionLengths(c.records, c.channels), *c.lengths) << c.records;
    } else {
      EXPECT_THROW(PSDFile::sectionLengths(c.records, c.channels), ExportError) << c.records;
    }
  }
}

TEST(LumatelPSDWriterTest, BytesDoNotDependOnTheThreadCount) {
  const TileGrid grid(700, 530);
  std::vector<LumatelLayer> layers;
  for (int i = 0; i < 6; ++i) {
    // Each layer starts further right and down than the last, and is smaller and more transparent.
    // The layers overlap and differ in the work they need, so with several threads they need not
    // finish in the order of the file.
    layers.push_back(patternLayer("L" + std::to_string(i), grid,
                                  {i * 53, i * 37, 700 - i * 97, 530 - i * 71},
                                  static_cast<std::uint8_t>(255 - i * 30)));
  }
  layers[2].mask = TileSet(grid);
  layers[2].mask->setPixel(600, 500, {255, 255, 255, 255});
  auto document = documentOf(700, 530, std::move(layers));
  const Bytes parallel = LumatelPSD::write(*document);
  Bytes serial;
  {
    // The limit lasts to the end of this block, so the write into the sink below runs in parallel
    // again.
    ConcurrencyLimit oneThread(1);
    serial = LumatelPSD::write(*document);
  }
  EXPECT_EQ(parallel, serial);
  testing::RecordingSink sink;
  LumatelPSD::write(*document, sink);
  // The pieces handed to a sink, joined in the order of their arrival, have to be the same bytes
  // as the array the other overload returns.
  EXPECT_EQ(sink.joined(), parallel);
}

TEST(LumatelPSDWriterTest, WhatTheSinkThrowsPassesThrough) {
  class FullSink final : public ByteSink {
   public:
    // Fails on the very first piece. The error has to come out of the write call, so that the
    // caller learns the save did not succeed.
    void write(std::span<const std::uint8_t>) override { throw std::runtime_error("disk full"); }
  };
  const TileGrid grid(4, 4);
  auto document = documentOf(4, 4, {solidLayer("L", grid, {0, 0, 4, 4}, {1, 1, 1, 255})});
  FullSink sink;
  EXPECT_THROW(LumatelPSD::write(*document, sink), std::runtime_error);
}

}  // namespace
}  // namespace lumatel
