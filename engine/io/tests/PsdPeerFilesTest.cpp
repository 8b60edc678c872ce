// PSD files written by other programs: ImageMagick's layered and flat files, and psd-tools
// re-saving a file in this program's layout with a layer renamed and another hidden. They are
// made by tools/interop/make_psd_fixtures.py and committed, so the tests need neither tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/io/LumatelPSDReader.h"
#include "engine/io/PSDError.h"
#include "engine/io/tests/PsdFixture.h"

namespace lumatel {
namespace {

using psdfixture::treeShape;

std::vector<std::uint8_t> peerFile(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(LUMATEL_IO_TEST_DATA) / "psd" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PsdPeerFilesTest, ImageMagickLayersRawAndPackBits) {
  for (const char* file : {"im-layers-rle.psd", "im-layers-raw.psd"}) {
    SCOPED_TRACE(file);
    const auto document = LumatelPSD::read(peerFile(file));
    EXPECT_EQ(document->width(), 40);
    EXPECT_EQ(document->height(), 30);
    EXPECT_EQ(document->dpi(), 72);  // ImageMagick stores a resolution of 0
    const auto& layers = document->layers();
    ASSERT_EQ(treeShape(layers), "L1 L2 L3");
    for (const LumatelLayer& l : layers) EXPECT_EQ(l.blendMode, BlendMode::normal) << l.name;
    // Half-transparent red at (5, 6), premultiplied.
    EXPECT_EQ(layers[0].pixels->pixel(5, 6), (RGBA8{100, 10, 5, 128}));
    EXPECT_EQ(layers[0].pixels->pixel(14, 13), (RGBA8{100, 10, 5, 128}));
    EXPECT_EQ(layers[0].pixels->pixel(15, 13), (RGBA8{0, 0, 0, 0}));
    EXPECT_EQ(layers[0].pixels->pixel(4, 6), (RGBA8{0, 0, 0, 0}));
    // The gradient's rectangle is opaque, nothing around it.
    EXPECT_EQ(layers[1].pixels->pixel(20, 10)[3], 255);
    EXPECT_EQ(layers[1].pixels->pixel(31, 13)[3], 255);
    EXPECT_EQ(layers[1].pixels->pixel(32, 13)[3], 0);
    EXPECT_NE(layers[1].pixels->pixel(20, 10), layers[1].pixels->pixel(20, 13));
    // The square hanging over the top-left corner keeps its 4 x 3 pixels on the canvas.
    EXPECT_EQ(layers[2].pixels->pixel(0, 0), (RGBA8{0, 128, 255, 255}));
    EXPECT_EQ(layers[2].pixels->pixel(3, 2), (RGBA8{0, 128, 255, 255}));
    EXPECT_EQ(layers[2].pixels->pixel(4, 0), (RGBA8{0, 0, 0, 0}));
    EXPECT_EQ(layers[2].pixels->pixel(0, 3), (RGBA8{0, 0, 0, 0}));
  }
  const auto packed = LumatelPSD::read(peerFile("im-layers-rle.psd"));
  const auto raw = LumatelPSD::read(peerFile("im-layers-raw.psd"));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(packed->layers()[i].pixels->fingerprint(), raw->layers()[i].pixels->fingerprint());
  }
}

TEST(PsdPeerFilesTest, ImageMagickFilesThatAreRefused) {
  struct Case {
    const char* file;
    const char* detail;
  };
  const Case cases[] = {{"im-layers-zip.psd", "ZIP-compressed layers"},
                        {"im-layers-16bit.psd", "16-bit color"},
                        {"im-cmyk.psd", "color mode 4; only RGB"}};
  for (const Case& c : cases) {
    try {
      LumatelPSD::read(peerFile(c.file));
      ADD_FAILURE() << c.file << " opened";
    } catch (const PSDFile::PSDError& error) {
      EXPECT_EQ(error.detail(), c.detail) << c.file;
    }
  }
}

TEST(PsdPeerFilesTest, ImageMagickSingleImage) {
  // ImageMagick stores one image as one layer as well as the merged picture.
  const auto document = LumatelPSD::read(peerFile("im-flat.psd"));
  ASSERT_EQ(treeShape(document->layers()), "L1");
  const TileSet& pixels = *document->layers()[0].pixels;
  EXPECT_EQ(pixels.pixel(0, 0), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(pixels.pixel(7, 5)[2], 255);  // blue at the bottom
  EXPECT_EQ(pixels.pixel(7, 5)[0], 0);
}

TEST(PsdPeerFilesTest, OurLayoutOpenedAndResavedByPsdTools) {
  const auto id = [](char last) {
    std::string text = "3F2504E0-4F89-41D3-9A0C-0305E82C330";
    text.push_back(last);
    return text;
  };
  for (const char* file : {"ours.psd", "psdtools-resaved.psd"}) {
    SCOPED_TRACE(file);
    const bool resaved = std::string(file) != "ours.psd";
    const auto document = LumatelPSD::read(peerFile(file));
    EXPECT_EQ(document->dpi(), 150);
    const auto& layers = document->layers();
    ASSERT_EQ(treeShape(layers), resaved ? "Background Group[Sunlit (renamed)] Café — top"
                                         : "Background Group[Sunlit] Café — top");
    // The private blocks pass through psd-tools untouched: ids and exact values come back.
    EXPECT_EQ(layers[0].id.string(), id('1'));
    EXPECT_EQ(layers[1].id.string(), id('3'));
    EXPECT_EQ(layers[1].children[0].id.string(), id('2'));
    EXPECT_EQ(layers[2].id.string(), id('4'));
    EXPECT_EQ(layers[0].isVisible, !resaved);
    EXPECT_FALSE(layers[1].isExpanded);
    // psd-tools set the record's opacity to 128 and kept the block's 0.333: the peer's edit wins.
    EXPECT_EQ(layers[2].opacity, resaved ? 128 / 255.0 : 0.333);
    const LumatelLayer& sunlit = layers[1].children[0];
    EXPECT_EQ(sunlit.blendMode, BlendMode::screen);
    EXPECT_EQ(sunlit.opacity, 0.8);
    EXPECT_EQ(sunlit.pixels->pixel(0, 8), (RGBA8{250, 200, 0, 255}));
    EXPECT_EQ(sunlit.pixels->pixel(0, 7), (RGBA8{0, 0, 0, 0}));
    ASSERT_TRUE(sunlit.mask.has_value());
    EXPECT_EQ(sunlit.mask->alpha(10, 8), 255 - 40);
    EXPECT_EQ(sunlit.mask->alpha(10, 30), 0);
    EXPECT_EQ(layers[0].pixels->pixel(63, 47), (RGBA8{30, 60, 90, 255}));
    EXPECT_EQ(document->activeID(), layers[2].id);
  }
}

}  // namespace
}  // namespace lumatel
