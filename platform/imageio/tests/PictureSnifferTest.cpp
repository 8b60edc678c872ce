/*
 * Checks the type and pixel size that typeIdentifier and pixelSize report for picture files held
 * in memory. The JPEG, PNG, TIFF and HEIC inputs are the quadrant pattern run through
 * encodePicture, then in some cases cut, patched or padded, so the true answer is known. Where no
 * usable size can be read, 0 by 0 is expected even if the type is still recognised.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/QtInterop.h"
#include "platform/imageio/PictureEncoder.h"
#include "platform/imageio/PictureSniffer.h"
#include "platform/imageio/tests/PictureFixtures.h"

namespace lumatel::imageio {
namespace {

using namespace fixtures;

Bytes encoded(std::string_view type, int width, int height) {
  const Image image = imageFromQImage(
      quadrants(width, height).convertToFormat(QImage::Format_RGBA8888_Premultiplied));
  PictureProperties properties;
  properties.lossyCompressionQuality = 0.9;
  if (type == kTiffType) properties.tiffCompression = 5;
  // A failed encoding comes back as empty bytes, not as an error.
  return encodePicture(image, type, properties).value_or(Bytes{});
}

// A JPEG with three full-length APP2 segments (about 196 KB) between its start and its frame
// header, as cameras write large maker notes and colour profiles.
Bytes jpegWithLargeSegments(const Bytes& jpeg) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (int segment = 0; segment < 3; ++segment) {
    out.insert(out.end(), {0xFF, 0xE2, 0xFF, 0xFF});
    // The length field counts its own two bytes, so 0xFFFF leaves 65533 of filler. The filler
    // (0xC0, 0xC1, then 0xC2) follows the 0xFF of the length and so looks like a frame header
    // marker: a reader must skip by length, not scan for markers.
    out.insert(out.end(), 0xFFFF - 2, static_cast<std::uint8_t>(0xC0 + segment));
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

TEST(PictureSnifferTest, TypeAndSizeFromTheHeaderAlone) {
  struct Case {
    std::string name;
    Bytes bytes;
    std::optional<std::string_view> type;
    std::int64_t width, height;
  };
  const Bytes png = encoded(kPngType, 37, 21);
  const Bytes jpeg = encoded(kJpegType, 150, 100);
  const Bytes heic = encoded(kHeicType, 300, 200);
  const Bytes longHeader = jpegWithLargeSegments(jpeg);
  ASSERT_FALSE(heic.empty()) << "libheif has no HEVC encoder here";
  // The 12 bytes kept of the PNG are its signature and a chunk length, enough for the type alone.
  // The first large segment ends at 2 + 65537 = 65539, so the cut at 70000 falls inside the
  // second.
  const Case cases[] = {
      {"JPEG", jpeg, kJpegType, 150, 100},
      {"PNG", png, kPngType, 37, 21},
      {"TIFF", encoded(kTiffType, 64, 48), kTiffType, 64, 48},
      {"HEIC", heic, kHeicType, 300, 200},
      {"one byte", Bytes{0xFF}, std::nullopt, 0, 0},
      {"nothing", Bytes{}, std::nullopt, 0, 0},
      {"PNG cut before its header chunk", Bytes(png.begin(), png.begin() + 12), kPngType, 0, 0},
      {"PNG declaring a width of 0", pngDeclaring(png, 0, 21), kPngType, 0, 0},
      {"PNG declaring a side past 2^31 - 1", pngDeclaring(png, 0x80000000u, 21), kPngType, 0, 0},
      {"JPEG with its frame header after 196 KB of segments", longHeader, kJpegType, 150, 100},
      {"JPEG cut inside a large segment", Bytes(longHeader.begin(), longHeader.begin() + 70000),
       kJpegType, 0, 0},
      {"JPEG declaring a height of 0", jpegDeclaring(jpeg, 150, 0), kJpegType, 0, 0},
      {"GIF: a size, but none of the four types",
       gifScreen(9, 7, {QColor(0, 0, 0), QColor(255, 255, 255)}), std::nullopt, 9, 7},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, std::nullopt, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(typeIdentifier(c.bytes), c.type);
    const DeclaredSize size = pixelSize(c.bytes);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

// libheif reads the size from the boxes; a file cut short must not be read past its end.
TEST(PictureSnifferTest, CutHeicFilesReadOnlyTheirOwnBytes) {
  const Bytes heic = encoded(kHeicType, 64, 48);
  ASSERT_FALSE(heic.empty());
  for (const std::size_t keep : {std::size_t{12}, std::size_t{40}, heic.size() / 2}) {
    SCOPED_TRACE(keep);
    // A copy of exactly `keep` bytes, so the sanitizers see any read past it.
    const Bytes cut(heic.begin(), heic.begin() + static_cast<std::ptrdiff_t>(keep));
    const DeclaredSize size = pixelSize(cut);
    // A cut may lose the size or leave it readable, but must not yield a partial or different one.
    EXPECT_TRUE((size.width == 0 && size.height == 0) || (size.width == 64 && size.height == 48));
  }
  // Every ispe box is patched, so no tile keeps a usable size.
  const DeclaredSize zero = pixelSize(heicDeclaring(heic, 0, 0));
  EXPECT_EQ(zero.width, 0);
  EXPECT_EQ(zero.height, 0);
}

}  // namespace
}  // namespace lumatel::imageio
