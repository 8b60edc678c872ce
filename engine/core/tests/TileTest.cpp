/*
 * Pins the two pieces a tile set is built from: the tile, whose emptiness depends on alpha and
 * whose copies start unfrozen, and the grid, which maps a canvas size to tile indices and clipped
 * rectangles.
 */
#include <gtest/gtest.h>

#include "engine/core/PixelLimits.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"

namespace lumatel {
namespace {

TEST(TileTest, EmptinessLooksAtAlphaOnly) {
  Tile tile;
  EXPECT_TRUE(tile.isEmpty());
  EXPECT_FALSE(tile.frozen());
  tile.pixels()[0] = 255;  // a colour byte
  tile.pixels()[kTileBytes - 2] = 9;
  EXPECT_TRUE(tile.isEmpty());
  tile.pixels()[kTileBytes - 1] = 1;  // the last alpha byte
  EXPECT_FALSE(tile.isEmpty());
}

TEST(TileTest, CopyOfAFrozenTileIsUnfrozenWithEqualBytes) {
  Tile source;
  source.pixels()[12345] = 77;
  source.freeze();
  const Tile copy(source);
  EXPECT_FALSE(copy.frozen());
  EXPECT_TRUE(source.frozen());
  EXPECT_EQ(copy.pixels()[12345], 77);
  EXPECT_NE(copy.pixels(), source.pixels());
}

TEST(TileGridTest, ColumnsRowsAndTileRectangles) {
  const TileGrid grid(1000, 257);
  EXPECT_EQ(grid.cols(), 4);
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.count(), 8);
  EXPECT_EQ(grid.rect(0), (IRect{0, 0, 256, 256}));
  // Index 7 is column 3, row 1. What is left there is 1000 - 768 = 232 columns and 257 - 256 = 1
  // row.
  EXPECT_EQ(grid.rect(7), (IRect{768, 256, 232, 1}));
  EXPECT_EQ(grid.index(999, 256), 7);
  EXPECT_THROW(grid.rect(8), std::out_of_range);
  EXPECT_THROW(grid.rect(-1), std::out_of_range);
  EXPECT_EQ(TileGrid(1000, 257), grid);
  EXPECT_NE(TileGrid(1000, 256), grid);
  EXPECT_EQ(TileGrid(0, 0).count(), 0);
}

TEST(TileGridTest, TilesTouchedByARectangle) {
  const TileGrid grid(1000, 257);
  struct Case {
    IRect rect;
    std::vector<int> tiles;
  };
  // Rectangles are clipped to the canvas first. In the first case columns 250 to 259 cross the
  // border at 256 and both rows are touched, giving 0, 1, 4 and 5.
  const Case cases[] = {
      {{250, 0, 10, 300}, {0, 1, 4, 5}},
      {{-50, -50, 10, 10}, {}},
      {{999, 256, 5, 5}, {7}},
      {{-100, -100, 5000, 5000}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {{256, 0, 0, 10}, {}},
      {{255, 255, 2, 2}, {0, 1, 4, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.tiles(c.rect), c.tiles) << c.rect.description();
}

TEST(TileGridTest, SizesOutsideTheDomainAreRefused) {
  EXPECT_THROW(TileGrid(-1, 10), PixelSizeError);
  EXPECT_THROW(TileGrid(10, kMaxPixelSide + 1), PixelSizeError);
  // Each side alone is within its limit; the two together are too large.
  EXPECT_THROW(TileGrid(kMaxPixelSide, kMaxPixelSide), PixelSizeError);
}

}  // namespace
}  // namespace lumatel
