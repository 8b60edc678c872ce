/*
 * Checks the renderer's flattened picture, tile images, single pixels and thumbnails against one
 * another and against pixel values worked out by hand. Most checks draw on one shared two-layer
 * document, and the flattened picture serves as the reference that tile images and single pixels
 * must match. That picture is itself first compared with tiles rendered straight from a plan.
 * Tests that need other layer settings change a copy of a layer, so the shared document stays the
 * same whatever order the tests run in.
 */
#include <gtest/gtest.h>

#include "engine/document/tests/RendererFixture.h"

namespace lumatel {
namespace {

// Red in the left half, blue in the lower right quarter at half opacity, over a 300 x 300
// canvas whose last column and row of tiles are 44 pixels wide.
LumatelDocument& twoLayers() {
  // Built on the first call and then shared by the tests through the returned reference, so a
  // change made to it would carry over into later tests.
  static LumatelDocument document = [] {
    const TileGrid grid(300, 300);
    LumatelLayer blue = pixelLayerOf(
        "Blue", rasterOf(grid, [](int x, int y) -> RGBA8 {
          // The blue value follows the column, from 106 at x = 150 to 255 at x = 299, so a picture
          // shifted sideways differs where a flat colour would still match.
          return x >= 150 && y >= 150 ? RGBA8{0, 0, static_cast<std::uint8_t>(x - 44), 255}
                                      : RGBA8{0, 0, 0, 0};
        }));
    blue.opacity = 0.5;
    return LumatelDocument(
        300, 300, 72,
        {pixelLayerOf("Red", paintedRaster(grid, {0, 0, 150, 300}, {255, 0, 0, 255})), blue},
        std::nullopt);
  }();
  return document;
}

RGBABuffer pictureOf(const Image& image) { return std::move(*RGBABuffer::fromImage(image)); }

// Copies r out of the picture row by row, at four bytes a pixel; r must lie inside the picture,
// since nothing here clips it.
RGBABuffer partOf(const RGBABuffer& picture, const IRect& r) {
  RGBABuffer part(r.w, r.h);
  for (int y = 0; y < r.h; ++y) {
    std::memcpy(part.row(y), picture.row(static_cast<int>(r.y + y)) + r.x * 4,
                static_cast<std::size_t>(r.w) * 4);
  }
  return part;
}

TEST(WholePictureTest, FlattenedPicturesHoldEveryTileCutToTheCanvas) {
  const LumatelDocument& document = twoLayers();
  const RGBABuffer picture = LumatelRenderer::flatten(document);
  ASSERT_EQ(picture.width(), 300);
  ASSERT_EQ(picture.height(), 300);
  const std::vector<PlanNode> plan =
      LumatelRenderer::plan(document.layers(), document.grid(), document.cache());
  // One buffer serves all the tiles, so leftovers would show: tile 0 is red at its upper left,
  // where tile 1 has to be transparent.
  std::vector<std::uint8_t> tile(kTileBytes);
  for (int index = 0; index < document.grid().count(); ++index) {
    LumatelRenderer::renderTile(index, plan, tile.data());
    const IRect r = document.grid().rect(index);
    for (int y = 0; y < r.h; ++y) {
      // The two sides have different strides, and only the r.w pixels inside the canvas are
      // compared. For tile 1 that is 44 pixels of a full tile row.
      ASSERT_EQ(std::memcmp(picture.row(static_cast<int>(r.y + y)) + r.x * 4,
                            tile.data() + y * kTileRowBytes, static_cast<std::size_t>(r.w) * 4),
                0)
          << "tile " << index << " row " << y;
    }
  }
  // Blue is 299 - 44 = 255 here, and half of it rounds up to 128. The colour is premultiplied, so
  // blue and alpha are equal; red ends at x = 149 and adds nothing.
  EXPECT_EQ(picture.pixel(299, 299), (RGBA8{0, 0, 128, 128}));
  EXPECT_EQ(LumatelRenderer::flatten(std::vector{document.layers()[0]}, document).pixel(299, 299),
            (RGBA8{0, 0, 0, 0}));
}

TEST(WholePictureTest, TileImagesArePartsOfTheComposite) {
  const LumatelDocument& document = twoLayers();
  EXPECT_TRUE(LumatelRenderer::tileImages(document, {}).empty());
  const RGBABuffer picture = LumatelRenderer::flatten(document);
  // Out of order, with 3 given twice and with indices on both sides of the valid range 0 to 3; 4
  // is the first one past the end.
  const std::vector<int> tiles{3, -1, 1, 4, 3, 1000};
  const std::map<int, Image> images = LumatelRenderer::tileImages(document, tiles);
  ASSERT_EQ(images.size(), 2u);  // 1 and 3; the others lie outside the grid
  for (const auto& [index, image] : images) {
    const IRect r = document.grid().rect(index);
    ASSERT_EQ(image.width(), r.w);
    ASSERT_EQ(image.height(), r.h);
    EXPECT_EQ(pictureOf(image).fingerprint(), partOf(picture, r).fingerprint()) << index;
  }
  // Tile 1 is the right-hand one of the top row, and 300 - 256 leaves 44 columns.
  EXPECT_EQ(images.at(1).width(), 44);
}

TEST(WholePictureTest, SinglePixelsAreTheComposite) {
  const LumatelDocument& document = twoLayers();
  const RGBABuffer picture = LumatelRenderer::flatten(document);
  // The corners, the last red column, the first blue pixel and the first column of the second
  // tile, where an offset that is wrong by one would show.
  for (const auto& [x, y] : {std::pair{0, 0}, {149, 299}, {150, 150}, {299, 299}, {256, 3}}) {
    EXPECT_EQ(LumatelRenderer::pixel(document, x, y), picture.pixel(x, y)) << x << ", " << y;
  }
  // One step beyond each edge. Clamping to the nearest pixel would give red at three of these four
  // points, so transparency shows that the position is rejected.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {300, 0}, {0, 300}}) {
    EXPECT_EQ(LumatelRenderer::pixel(document, x, y), (RGBA8{0, 0, 0, 0}));
  }
  const LumatelDocument empty(10, 10);
  EXPECT_EQ(LumatelRenderer::pixel(empty, 5, 5), (RGBA8{0, 0, 0, 0}));
}

TEST(WholePictureTest, ThumbnailsFitTheSideAndShowContentAlone) {
  struct Size {
    int width, height, maxSide, expectedWidth, expectedHeight;
  };
  // The longer side shrinks to maxSide and the other keeps the proportion: 500 * 34 / 1000 = 17. A
  // width of 1 * 34 / 10000 would round to nothing and is held at 1.
  for (const Size& s :
       {Size{1000, 500, 34, 34, 17}, Size{1, 10000, 34, 1, 34}, Size{300, 300, 1, 1, 1}}) {
    LumatelDocument document(s.width, s.height, 72, OmbrelColor{1, 0, 0, 1});
    const std::optional<Image> thumbnail =
        LumatelRenderer::thumbnail(document.layers()[0], document, s.maxSide);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), s.expectedWidth) << s.width << " x " << s.height;
    EXPECT_EQ(thumbnail->height(), s.expectedHeight) << s.width << " x " << s.height;
  }

  const LumatelDocument& document = twoLayers();
  const TileGrid& grid = document.grid();
  LumatelLayer faded = document.layers()[1];
  faded.opacity = 0;
  // A mask hides where it is painted, so this one hides the whole layer, as the zero opacity does
  // too. The thumbnail must ignore both.
  faded.mask = paintedRaster(grid, {0, 0, 300, 300}, {255, 255, 255, 255});
  const RGBABuffer small = pictureOf(*LumatelRenderer::thumbnail(faded, document, 30));
  // Ten canvas pixels go to one, sampled in the middle: 29 * 10 + 5 = 295, and 295 - 44 = 251.
  EXPECT_EQ(small.pixel(29, 29), (RGBA8{0, 0, 251, 255}));  // canvas pixel (295, 295)
  EXPECT_EQ(small.pixel(0, 0), (RGBA8{0, 0, 0, 0}));

  // A group shows its children composited with their own settings.
  const LumatelLayer group = groupLayerOf(document.layers());
  // Unlike the single layer above, the blue child keeps its half opacity here, so the result
  // equals the document's own pixel.
  const RGBABuffer groupThumbnail = pictureOf(*LumatelRenderer::thumbnail(group, document, 30));
  EXPECT_EQ(groupThumbnail.pixel(29, 29), LumatelRenderer::pixel(document, 295, 295));
  EXPECT_EQ(groupThumbnail.pixel(0, 0), (RGBA8{255, 0, 0, 255}));

  EXPECT_FALSE(LumatelRenderer::thumbnail(adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert)),
                                          document, 30));
  EXPECT_FALSE(LumatelRenderer::thumbnail(
      LumatelLayer(Uuid::random(), "Text", LumatelLayerKind::text), document, 30));
  EXPECT_FALSE(LumatelRenderer::thumbnail(faded, document, 0));
}

TEST(WholePictureTest, MaskThumbnailsShowWhatTheMaskReveals) {
  const LumatelDocument& document = twoLayers();
  const TileGrid& grid = document.grid();
  LumatelLayer layer = document.layers()[0];
  EXPECT_FALSE(LumatelRenderer::maskThumbnail(layer, document, 30));

  // A mask without any painted tiles hides nothing and shows as white.
  layer.mask = TileSet(grid);
  const RGBABuffer blank = pictureOf(*LumatelRenderer::maskThumbnail(layer, document, 30));
  EXPECT_EQ(blank.pixel(0, 0), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(blank.pixel(29, 29), (RGBA8{255, 255, 255, 255}));

  layer.mask = paintedRaster(grid, {0, 0, 150, 300}, {200, 200, 200, 200});
  // Painted mask values show inverted, 255 - 200 = 55, and switching the mask off does not change
  // its thumbnail.
  for (bool enabled : {true, false}) {
    layer.maskEnabled = enabled;
    const RGBABuffer shown = pictureOf(*LumatelRenderer::maskThumbnail(layer, document, 30));
    EXPECT_EQ(shown.pixel(0, 0), (RGBA8{55, 55, 55, 255}));
    EXPECT_EQ(shown.pixel(29, 0), (RGBA8{255, 255, 255, 255}));
  }
  EXPECT_FALSE(LumatelRenderer::maskThumbnail(layer, document, -3));
}

}  // namespace
}  // namespace lumatel
