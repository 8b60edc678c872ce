/*
 * Pins the behaviour of a sparse canvas made of 256-pixel tiles, where a null entry stands for
 * transparent pixels. Most tests fill an RGBABuffer or write tile bytes directly, then check the
 * result through tile pointers, single pixels, bounds or fingerprints. Tile objects are shared
 * between copies of a set, and the frozen flag on the tile decides whether a write lands in place
 * or in a fresh copy. The second group covers writing: single pixels, and whole buffers mixed in
 * by coverage.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/TileSet.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Copies the four bytes with no range check, so x and y must lie inside the buffer. Alpha is the
// last of the four.
void setPixel(RGBABuffer& buffer, int x, int y, RGBA8 bytes) {
  std::memcpy(buffer.row(y) + x * 4, bytes.data(), 4);
}

// 300 x 200 pixels need two columns and one row, hence two entries. A vector of three does not fit
// that grid and is refused.
TEST(TileSetTest, NewSetHasOneAbsentEntryPerCell) {
  const TileSet set(TileGrid(300, 200));
  ASSERT_EQ(set.tiles().size(), 2u);
  EXPECT_EQ(set.tile(0), nullptr);
  EXPECT_EQ(set.tile(1), nullptr);
  // Absent tiles add nothing to the hash, so it stays at its starting value.
  EXPECT_EQ(set.fingerprint(), OmbrelEngine::kFnvOffsetBasis);
  EXPECT_FALSE(set.contentBounds().has_value());
  EXPECT_THROW(TileSet(TileGrid(300, 200), std::vector<TilePtr>(3)), std::invalid_argument);
}

TEST(TileSetTest, WritableFollowsCopyOnWrite) {
  TileSet set(TileGrid(300, 200));
  Tile& created = set.writable(1);
  EXPECT_FALSE(created.frozen());
  EXPECT_EQ(&set.writable(1), &created);  // unfrozen: written in place

  created.pixels()[3] = 255;
  TileSet shared = set;  // shares the tile object
  EXPECT_EQ(shared.tile(1), set.tile(1));
  // Freezing marks the tile object itself, which both sets hold. That is why the next write
  // through the other set has to copy.
  set.freeze();

  Tile& copy = shared.writable(1);
  EXPECT_NE(&copy, set.tile(1).get());
  EXPECT_FALSE(copy.frozen());
  copy.pixels()[3] = 7;
  EXPECT_EQ(set.tile(1)->pixels()[3], 255);  // the frozen tile never changes
  EXPECT_TRUE(set.tile(1)->frozen());
}

TEST(TileSetTest, FillAllNeverWritesAFrozenTile) {
  TileSet set(TileGrid(300, 300));
  set.fillAll({10, 20, 30, 255});
  // Holding the pointer keeps the old tile alive after the set lets go of it, so its bytes can
  // still be read and its address cannot be reused.
  const TilePtr frozen = set.tile(2);
  set.freeze();
  set.fillAll({1, 2, 3, 4});
  EXPECT_EQ(frozen->pixels()[0], 10);
  EXPECT_NE(set.tile(2), frozen);
  for (const TilePtr& tile : set.tiles()) {
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->pixels()[kTileBytes - 1], 4);
  }
}

TEST(TileSetTest, LoadDropsTransparentTilesAndKeepsTheRest) {
  // 300 x 300: four tiles, the last row and column cut to 44 pixels.
  RGBABuffer buffer(300, 300);
  setPixel(buffer, 299, 10, {1, 1, 1, 1});       // tile 1, alpha 1 only
  setPixel(buffer, 20, 280, {0, 9, 0, 0});       // tile 2: colour without alpha
  setPixel(buffer, 299, 299, {50, 60, 70, 80});  // tile 3, last pixel of the canvas
  TileSet set(TileGrid(300, 300));
  set.fillAll({255, 255, 255, 255});  // tiles that were there are replaced
  set.load(buffer);
  EXPECT_EQ(set.tile(0), nullptr);
  ASSERT_NE(set.tile(1), nullptr);
  EXPECT_EQ(set.tile(2), nullptr);
  ASSERT_NE(set.tile(3), nullptr);
  EXPECT_FALSE(set.tile(1)->frozen());
  // Bytes beyond the canvas edge stay zero.
  EXPECT_EQ(set.tile(3)->pixels()[(43 * 256 + 44) * 4 + 3], 0);
  // Tile 3 starts at (256, 256), so canvas pixel (299, 299) is local column 43, row 43.
  EXPECT_EQ(set.tile(3)->pixels()[(43 * 256 + 43) * 4 + 3], 80);

  const RGBABuffer back = set.toBuffer();
  EXPECT_EQ(back.pixel(299, 299), (RGBA8{50, 60, 70, 80}));
  EXPECT_EQ(back.pixel(299, 10), (RGBA8{1, 1, 1, 1}));
  // The green byte is gone: a tile without alpha is dropped whole, so the round trip is exact only
  // for tiles that hold some alpha.
  EXPECT_EQ(back.pixel(20, 280), (RGBA8{0, 0, 0, 0}));
  // One column short of the grid is already refused; load neither pads nor crops.
  EXPECT_THROW(set.load(RGBABuffer(299, 300)), PixelSizeError);
}

TEST(TileSetTest, FromAndToBufferOnSizesThatAreNotMultiplesOfTheTile) {
  for (auto [w, h] : {std::pair{1, 1}, {255, 257}, {513, 3}, {256, 256}}) {
    RGBABuffer buffer(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Coordinates wrap at 256, so x = 256 stores 0 again. Alpha 255 throughout keeps every
        // tile present.
        setPixel(buffer, x, y,
                 {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
      }
    }
    const TileSet set = TileSet::from(buffer);
    EXPECT_EQ(set.grid(), TileGrid(w, h));
    EXPECT_EQ(set.toBuffer().fingerprint(), buffer.fingerprint()) << w << "x" << h;
  }
  // A fully transparent buffer yields four null entries rather than four empty tiles.
  EXPECT_EQ(TileSet::from(RGBABuffer(300, 300)).tiles(), std::vector<TilePtr>(4));
}

TEST(TileSetTest, RegionCopiesWithTransparentOutside) {
  RGBABuffer buffer(300, 300);
  setPixel(buffer, 0, 0, {255, 0, 0, 255});
  setPixel(buffer, 256, 256, {0, 0, 255, 255});
  const TileSet set = TileSet::from(buffer);

  // The region starts one pixel above and left of the canvas, so canvas pixel (0, 0) lands at (1,
  // 1).
  const RGBABuffer corner = set.region({-1, -1, 2, 2});
  EXPECT_EQ(corner.width(), 2);
  EXPECT_EQ(corner.pixel(1, 1), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(corner.pixel(0, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(corner.pixel(1, 0), (RGBA8{0, 0, 0, 0}));

  const RGBABuffer across = set.region({250, 250, 10, 10});  // four tiles, one present
  // 250 + 6 = 256 on both axes, the first pixel of the bottom right tile.
  EXPECT_EQ(across.pixel(6, 6), (RGBA8{0, 0, 255, 255}));
  EXPECT_EQ(across.pixel(5, 6), (RGBA8{0, 0, 0, 0}));

  // A side of zero or less becomes one pixel, so the result always has at least one pixel: 0 x 5
  // gives 1 x 5, and -4 x -4 gives 1 x 1, four bytes.
  const RGBABuffer zero = set.region({0, 0, 0, 5});
  EXPECT_EQ(zero.width(), 1);
  EXPECT_EQ(zero.height(), 5);
  // Canvas pixel (0, 0) is opaque red, yet this one is transparent: an empty rectangle copies
  // nothing, even though the result is widened.
  EXPECT_EQ(zero.pixel(0, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(set.region({0, 0, -4, -4}).byteCount(), 4u);
  EXPECT_EQ(set.region({5000, 5000, 3, 3}).fingerprint(), RGBABuffer(3, 3).fingerprint());
}

TEST(TileSetTest, ContentBoundsIgnoresBytesBeyondTheCanvas) {
  TileSet set(TileGrid(300, 300));
  EXPECT_FALSE(set.contentBounds().has_value());
  set.writable(0);
  EXPECT_FALSE(set.contentBounds().has_value());  // present but empty

  Tile& edge = set.writable(3);
  // Local (100, 100) in tile 3 is canvas (356, 356). Tiles on the edge are stored at full size, so
  // such bytes exist and have to be skipped.
  edge.pixels()[(100 * 256 + 100) * 4 + 3] = 255;  // beyond the canvas: never counts
  EXPECT_FALSE(set.contentBounds().has_value());

  set.writable(1).pixels()[(5 * 256 + 44) * 4 + 3] = 1;  // (300, 5): just beyond the right edge
  EXPECT_FALSE(set.contentBounds().has_value());
  set.writable(1).pixels()[(5 * 256 + 43) * 4 + 3] = 1;  // (299, 5)
  EXPECT_EQ(set.contentBounds(), (IRect{299, 5, 1, 1}));
  set.writable(2).pixels()[(10 * 256 + 3) * 4 + 3] = 9;  // (3, 266)
  // The union of (299, 5) and (3, 266), both ends counted: 299 - 3 + 1 = 297 wide and 266 - 5 + 1
  // = 262 high.
  EXPECT_EQ(set.contentBounds(), (IRect{3, 5, 297, 262}));
}

TEST(TileSetTest, FingerprintHashesVisibleContentByTileIndex) {
  TileSet set(TileGrid(600, 300));
  set.writable(0);
  set.writable(4);
  EXPECT_EQ(set.fingerprint(), OmbrelEngine::kFnvOffsetBasis);  // empty tiles hash like absent ones

  set.writable(1).pixels()[3] = 200;
  const std::uint64_t t = OmbrelEngine::fnv(set.tile(1)->pixels(), kTileBytes);
  const std::uint64_t p = OmbrelEngine::kFnvPrime;
  // Each visible tile takes two steps: its index is mixed in and multiplied by the prime, then the
  // hash of its bytes likewise. Leaving the index out would make the moved tile below hash the
  // same.
  EXPECT_EQ(set.fingerprint(), (t ^ ((OmbrelEngine::kFnvOffsetBasis ^ 1) * p)) * p);

  TileSet moved(TileGrid(600, 300));
  moved.setTile(2, set.tile(1));
  EXPECT_NE(moved.fingerprint(), set.fingerprint());
  // 700 x 900 gives three columns and four rows, hence twelve entries.
  TileSet resized(TileGrid(700, 900), std::vector<TilePtr>(12));
  resized.setTile(1, set.tile(1));
  EXPECT_EQ(resized.fingerprint(), set.fingerprint());  // the grid's size is not hashed
}

// Building, hashing, bounds and flattening must give the same bytes however the work is split, so
// the whole sequence runs under a limit of 1 and then of 8.
TEST(TileSetTest, ResultsDoNotDependOnTheThreadCount) {
  RGBABuffer buffer(900, 700);
  for (std::size_t i = 0; i < buffer.byteCount(); ++i)
    buffer.data()[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
  std::uint64_t fingerprints[2];
  std::optional<IRect> bounds[2];
  for (int run = 0; run < 2; ++run) {
    ConcurrencyLimit limit(run == 0 ? 1 : 8);
    const TileSet set = TileSet::from(buffer);
    fingerprints[run] = set.fingerprint();
    bounds[run] = set.contentBounds();
    EXPECT_EQ(set.toBuffer().fingerprint(), buffer.fingerprint());
  }
  // The check inside the loop compares a run with its own buffer; only this one would show a hash
  // that depends on the order in which tiles finish.
  EXPECT_EQ(fingerprints[0], fingerprints[1]);
  EXPECT_EQ(bounds[0], bounds[1]);
}

}  // namespace
}  // namespace lumatel

namespace lumatel {
namespace {

TEST(TileSetWriteTest, PixelsOffTheCanvasAreIgnored) {
  TileSet set(TileGrid(300, 200));
  EXPECT_EQ(set.pixel(299, 199), (RGBA8{0, 0, 0, 0}));
  EXPECT_TRUE(set.isEmpty());
  // Writes just left and just right of the canvas must not even create a tile, though x = 300
  // would still fit inside the stored width of tile 1.
  set.setPixel(-1, 0, {1, 2, 3, 255});
  set.setPixel(300, 0, {1, 2, 3, 255});
  EXPECT_EQ(set.tile(0), nullptr);
  EXPECT_EQ(set.tile(1), nullptr);
  set.setPixel(299, 0, {10, 20, 30, 255});
  EXPECT_EQ(set.tile(0), nullptr);
  EXPECT_EQ(set.pixel(299, 0), (RGBA8{10, 20, 30, 255}));
  EXPECT_EQ(set.alpha(299, 0), 255);
  EXPECT_EQ(set.alpha(-5, 0), 0);
  EXPECT_FALSE(set.isEmpty());
}

// Copying a set copies tile pointers, not pixels. Until the tile is frozen, a write through one
// copy shows in the other; afterwards the writer gets its own tile.
TEST(TileSetWriteTest, SharedTilesFollowTheFrozenFlag) {
  TileSet first(TileGrid(300, 200));
  first.setPixel(5, 5, {1, 1, 1, 1});
  TileSet unfrozenCopy = first;
  unfrozenCopy.setPixel(5, 5, {2, 2, 2, 2});
  EXPECT_EQ(first.pixel(5, 5), (RGBA8{2, 2, 2, 2}));  // same tile object: written through

  TileSet frozenCopy = first;
  first.freeze();
  frozenCopy.setPixel(5, 5, {3, 3, 3, 3});
  EXPECT_EQ(first.pixel(5, 5), (RGBA8{2, 2, 2, 2}));
  EXPECT_NE(frozenCopy.tile(0), first.tile(0));
  EXPECT_FALSE(frozenCopy.tile(0)->frozen());
}

// The expected value is (src * coverage + dst * (255 - coverage)) / 255. For 200 over 100 at 64
// that is (12800 + 19100) / 255, about 125.1, so 125. Coverage 0 keeps the destination and 255
// gives exactly the source.
TEST(TileSetWriteTest, CoverageMixesLikeAlpha) {
  struct Case {
    std::uint8_t src, dst, coverage, expected;
  };
  const Case cases[] = {{255, 0, 128, 128}, {200, 100, 64, 125}, {255, 0, 1, 1},
                        {255, 0, 254, 254}, {90, 40, 255, 90},   {90, 40, 0, 40}};
  for (const Case& c : cases) {
    TileSet set(TileGrid(4, 4));
    set.fillAll({c.dst, c.dst, c.dst, c.dst});
    RGBABuffer source(1, 1);
    // All four bytes are equal, so colour and alpha must come out the same.
    std::memset(source.data(), c.src, 4);
    set.write(source, {1, 1, 1, 1}, [&](int, int) { return c.coverage; });
    EXPECT_EQ(set.pixel(1, 1)[0], c.expected)
        << int(c.src) << " over " << int(c.dst) << " at " << int(c.coverage);
    EXPECT_EQ(set.pixel(1, 1)[3], c.expected);
  }
}

// Columns 200 to 299 cross the tile border at 256, so tiles 0 and 1 are created although nothing
// is drawn. The white source would show if coverage were ignored. Empty tiles hash like absent
// ones, so the fingerprint holds.
TEST(TileSetWriteTest, ZeroCoverageStillMakesTheTilesWritable) {
  TileSet set(TileGrid(600, 300));
  const std::uint64_t before = set.fingerprint();
  RGBABuffer source(600, 300);
  source.fill(OmbrelColor::white);
  set.write(source, {200, 0, 100, 10}, [](int, int) { return 0; });
  EXPECT_NE(set.tile(0), nullptr);
  EXPECT_NE(set.tile(1), nullptr);
  EXPECT_EQ(set.tile(2), nullptr);
  EXPECT_TRUE(set.isEmpty());
  EXPECT_EQ(set.fingerprint(), before);
}

TEST(TileSetWriteTest, TheBufferIsPlacedAtTheUnclippedOrigin) {
  RGBABuffer source(20, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x)
      setPixel(source, x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
  }
  TileSet set(TileGrid(300, 300));
  // The rectangle is clipped to the canvas but the source offset is not lost: canvas (0, 0) reads
  // source (10, 10), and the last covered pixel is (9, 9).
  set.write(source, {-10, -10, 20, 20});
  EXPECT_EQ(set.pixel(0, 0), (RGBA8{10, 10, 0, 255}));
  EXPECT_EQ(set.pixel(9, 9), (RGBA8{19, 19, 0, 255}));
  EXPECT_EQ(set.pixel(10, 10), (RGBA8{0, 0, 0, 0}));

  // A buffer smaller than the rectangle is never read past its end.
  TileSet other(TileGrid(50, 50));
  // Coverage is full over 40 x 40 while the source has only 2 x 2 transparent pixels, so the set
  // must stay empty.
  other.write(RGBABuffer(2, 2), {0, 0, 40, 40}, [](int, int) { return 255; });
  EXPECT_TRUE(other.isEmpty());
}

TEST(TileSetWriteTest, LoadAfterToBufferKeepsVisiblePixelsAndDropsEmptyTiles) {
  TileSet set(TileGrid(600, 300));
  set.writable(4);  // present but empty
  // Column 550 is in the third tile column and row 290 in the second row: index 3 + 2 = 5.
  set.setPixel(550, 290, {9, 8, 7, 200});
  set.freeze();
  TileSet reloaded(set.grid());
  reloaded.load(set.toBuffer());
  EXPECT_EQ(reloaded.fingerprint(), set.fingerprint());
  EXPECT_EQ(reloaded.tile(4), nullptr);
  ASSERT_NE(reloaded.tile(5), nullptr);
  // Loading builds new tiles, so the frozen state of the source does not carry over.
  EXPECT_FALSE(reloaded.tile(5)->frozen());
}

}  // namespace
}  // namespace lumatel
