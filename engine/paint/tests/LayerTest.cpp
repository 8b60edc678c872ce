/*
 * Checks how a paint layer stores its picture in 256-pixel tiles, and what its fingerprint,
 * thumbnail and captured state make of them. Pixels go in through load, from a whole buffer, or
 * through writableTile, straight into one tile's bytes, and come back through pixel, tiles and
 * toBuffer. A slot may hold no tile, which reads as transparent, and several layers or states may
 * hold the same tile object. Freezing is what protects such sharers: a write to a frozen tile goes
 * to a copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/core/OmbrelEngine.h"
#include "engine/core/PixelLimits.h"
#include "engine/paint/Layer.h"
#include "engine/paint/OmbrelDocument.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

// A pixel takes four bytes, hence the x * 4; x and y must lie inside the buffer.
void setPixel(RGBABuffer& buffer, int x, int y, RGBA8 bytes) {
  std::memcpy(buffer.row(y) + x * 4, bytes.data(), 4);
}

TEST(LayerTest, StartsEmptyWithDefaultSettings) {
  const Layer layer("Ink", TileGrid(300, 300));
  // 300 / 256 rounds up to 2 in both directions, so there are 2 x 2 slots even before a tile
  // exists.
  EXPECT_EQ(layer.tiles().size(), 4u);
  EXPECT_EQ(layer.opacity, 1);
  EXPECT_EQ(layer.blendMode, BlendMode::normal);
  EXPECT_TRUE(layer.isVisible);
  EXPECT_FALSE(layer.isLocked || layer.alphaLocked || layer.isClipping);
  EXPECT_TRUE(layer.isEmpty());
  EXPECT_FALSE(layer.contentBounds().has_value());
  // A coordinate outside the canvas reads as transparent, just like a slot without a tile.
  EXPECT_EQ(layer.pixel(-1, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(layer.pixel(10, 10), (RGBA8{0, 0, 0, 0}));
  EXPECT_NE(Layer("A", TileGrid(1, 1)).id(), Layer("A", TileGrid(1, 1)).id());
}

TEST(LayerTest, WritesNeverReachAFrozenTileItsSharersHold) {
  Layer layer("Ink", TileGrid(300, 200));
  // Byte 3 is the alpha of the tile's first pixel; tile 1 starts at column 256, so this is canvas
  // pixel (256, 0).
  layer.writableTile(1).pixels()[3] = 200;
  const LayerState captured = layer.state();  // shares the tile objects
  Layer sharer("Copy", layer.grid());
  sharer.setTiles(layer.tiles());
  // The layer, the state and the sharer hold one tile object, so freezing it through any of them
  // freezes it for all three.
  layer.tiles()[1]->freeze();

  Tile& written = layer.writableTile(1);
  EXPECT_NE(&written, captured.tiles[1].get());
  EXPECT_FALSE(written.frozen());
  EXPECT_EQ(written.pixels()[3], 200);          // the copy starts with the same bytes
  EXPECT_EQ(&layer.writableTile(1), &written);  // a second call returns the same new tile
  written.pixels()[3] = 9;
  EXPECT_EQ(captured.tiles[1]->pixels()[3], 200);
  EXPECT_EQ(sharer.pixel(256, 0), (RGBA8{0, 0, 0, 200}));
  EXPECT_EQ(layer.pixel(256, 0), (RGBA8{0, 0, 0, 9}));
  // 300 x 200 gives 2 x 1 tiles: index 2 is the first invalid one, and a list of three does not
  // fit the grid.
  EXPECT_THROW(layer.writableTile(2), std::out_of_range);
  EXPECT_THROW(layer.setTiles(std::vector<TilePtr>(3)), std::invalid_argument);
}

TEST(LayerTest, LoadKeepsOnlyTilesWithVisiblePixels) {
  Layer layer("Ink", TileGrid(300, 300));
  // With all four slots filled first, load has to drop old tiles, not merely skip creating new
  // ones.
  layer.fillAll({1, 1, 1, 1});
  RGBABuffer buffer(300, 300);
  setPixel(buffer, 280, 290, {10, 20, 30, 40});  // tile 3
  layer.load(buffer);
  EXPECT_EQ(layer.tiles()[0], nullptr);
  EXPECT_EQ(layer.tiles()[1], nullptr);
  EXPECT_EQ(layer.tiles()[2], nullptr);
  ASSERT_NE(layer.tiles()[3], nullptr);
  EXPECT_EQ(layer.pixel(280, 290), (RGBA8{10, 20, 30, 40}));
  EXPECT_EQ(layer.contentBounds(), (IRect{280, 290, 1, 1}));
  // The tiles that were left out must come back as zero bytes for the two digests to agree.
  EXPECT_EQ(layer.toBuffer().fingerprint(), buffer.fingerprint());
  EXPECT_THROW(layer.load(RGBABuffer(300, 299)), PixelSizeError);

  // Beyond the canvas edge a tile still counts for emptiness, not for the content bounds.
  Layer edge("Edge", TileGrid(300, 300));
  // Row 100 and column 100 of tile 3 are canvas row and column 256 + 100 = 356, past the edge at
  // 300.
  edge.writableTile(3).row(100)[4 * 100 + 3] = 255;
  EXPECT_FALSE(edge.isEmpty());
  EXPECT_FALSE(edge.contentBounds().has_value());
}

TEST(LayerTest, FingerprintsFollowPixelsSettingsAndName) {
  // Builds a fresh layer per call, so one case's change cannot leak into the next or into the
  // reference.
  const auto base = [] {
    auto layer = std::make_shared<Layer>("Ink", TileGrid(300, 10));
    layer->opacity = 0.5;
    layer->writableTile(0).pixels()[3] = 255;
    return layer;
  };
  const std::uint64_t reference = base()->fingerprint();
  struct Case {
    std::string name;
    std::function<void(Layer&)> change;
    bool differs;
  };
  const Case cases[] = {
      {"name", [](Layer& l) { l.name = "Ink2"; }, true},
      {"opacity 0.5006 rounds to 501", [](Layer& l) { l.opacity = 0.5006; }, true},
      {"opacity 0.5004 rounds to 500", [](Layer& l) { l.opacity = 0.5004; }, false},
      {"blend mode", [](Layer& l) { l.blendMode = BlendMode::multiply; }, true},
      {"hidden", [](Layer& l) { l.isVisible = false; }, true},
      {"locked", [](Layer& l) { l.isLocked = true; }, true},
      {"alpha locked", [](Layer& l) { l.alphaLocked = true; }, true},
      {"clipping", [](Layer& l) { l.isClipping = true; }, true},
      {"a pixel", [](Layer& l) { l.writableTile(0).pixels()[0] = 1; }, true},
      {"content moved to another tile",
       [](Layer& l) {
         // Slot 1 must take the tile before slot 0 is cleared, or there would be nothing left to
         // move. The bytes stay the same, so only the tile's index can make the digest differ.
         l.setTile(1, l.tiles()[0]);
         l.setTile(0, nullptr);
       },
       true},
      {"an empty tile where none was", [](Layer& l) { l.writableTile(1); }, false},
      {"frozen", [](Layer& l) { l.tiles()[0]->freeze(); }, false},
      {"NaN opacity", [](Layer& l) { l.opacity = std::nan(""); }, true},
  };
  for (const Case& c : cases) {
    const LayerPtr layer = base();
    c.change(*layer);
    EXPECT_EQ(layer->fingerprint() != reference, c.differs) << c.name;
  }
  // The identifier is not part of the digest.
  Layer other("Ink", TileGrid(300, 10), Uuid::random());
  Layer same("Ink", TileGrid(300, 10), Uuid::random());
  EXPECT_EQ(other.fingerprint(), same.fingerprint());
}

TEST(LayerTest, FingerprintMixesWordsInTheStoredOrder) {
  // Tile 1 holds content, tile 0 is empty but present (and left out), settings as stored.
  Layer layer("Ab", TileGrid(300, 10));
  layer.writableTile(0);
  // Byte 7 is the alpha of the tile's second pixel.
  layer.writableTile(1).pixels()[7] = 1;
  layer.opacity = 0.25;
  layer.blendMode = BlendMode::screen;
  layer.isLocked = true;
  // One FNV-1a step applied to a whole 64-bit word; the product wraps modulo 2^64. Each step folds
  // in the previous result, so swapping two words changes the digest.
  const auto mix = [](std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001b3ull; };
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The tile's index goes in before the digest of its bytes, which is what tells apart equal
  // content in different slots.
  h = mix(h, 1);
  h = mix(h, OmbrelEngine::fnv(layer.tiles()[1]->pixels(), kTileBytes));
  // 250 is the opacity 0.25 in thousandths, and the name's characters come last.
  for (std::uint64_t word : {250, 2, 1, 3, 6, 8, int{'A'}, int{'b'}}) h = mix(h, word);
  EXPECT_EQ(layer.fingerprint(), h);

  // The document's digest takes width, height and then the layer's own digest. The resolution and
  // the active index are not mixed in.
  const OmbrelDocument document(300, 10, 72, {std::make_shared<Layer>("Ab", layer.grid())}, 0);
  std::uint64_t d = mix(mix(0xcbf29ce484222325ull, 300), 10);
  d = mix(d, document.layers()[0]->fingerprint());
  EXPECT_EQ(document.fingerprint(), d);
}

TEST(LayerTest, ThumbnailsSampleThePixelUnderEachCentre) {
  // 512 x 256: the left half red, the right half blue, one green pixel where the thumbnail's
  // pixel (1, 0) samples (centre 1.5 / scale 1/128 = column 192, row 64).
  Layer layer("Ink", TileGrid(512, 256));
  RGBABuffer buffer(512, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 512; ++x) {
      setPixel(buffer, x, y, x < 256 ? RGBA8{255, 0, 0, 255} : RGBA8{0, 0, 255, 255});
    }
  }
  setPixel(buffer, 192, 64, {0, 255, 0, 255});
  layer.load(buffer);
  const auto thumbnail = layer.thumbnail(4);
  ASSERT_TRUE(thumbnail.has_value());
  EXPECT_EQ(thumbnail->width(), 4);
  EXPECT_EQ(thumbnail->height(), 2);
  // QColor built from a QRgb ignores alpha, so these comparisons cover the colour channels only.
  const QImage pixels = toQImage(*thumbnail);
  EXPECT_EQ(QColor(pixels.pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(pixels.pixel(1, 0)), QColor(0, 255, 0));
  // Pixel (3, 1) samples column 3.5 * 128 = 448 and row 1.5 * 128 = 192, in the blue half.
  EXPECT_EQ(QColor(pixels.pixel(3, 1)), QColor(0, 0, 255));
  // A side of 1 still gives one pixel on the shorter side; a side of 0 or less is refused.
  EXPECT_EQ(layer.thumbnail(1)->height(), 1);
  // The side is not capped at the layer's own 512 pixels, so a thumbnail can be larger than its
  // source.
  EXPECT_EQ(layer.thumbnail(1000)->width(), 1000);
  EXPECT_FALSE(layer.thumbnail(0).has_value());
  EXPECT_FALSE(layer.thumbnail(-3).has_value());
}

TEST(LayerTest, RestoredLayersShareTheStatesTiles) {
  Layer layer("Ink", TileGrid(300, 300));
  layer.blendMode = BlendMode::screen;
  layer.isClipping = true;
  // Makes tile 2 exist; otherwise the pointer comparison below would only compare two nulls.
  layer.writableTile(2);
  const LayerState state = layer.state();
  const LayerPtr restored = Layer::restored(state, layer.grid());
  EXPECT_EQ(restored->state(), state);
  EXPECT_EQ(restored->tiles()[2], layer.tiles()[2]);
  // The state carries four tiles while a 10 x 10 grid has one, so the two cannot be combined.
  EXPECT_THROW(Layer::restored(state, TileGrid(10, 10)), std::invalid_argument);
}

}  // namespace
}  // namespace lumatel
