/*
 * Checks what a document hands to the compositor and what comes back. A five-layer document yields
 * composite inputs either in the plain form, with each layer's own settings, or in the display
 * form, which may add onion skin. Tile images, the flattened picture and single pixels are then
 * held against direct Compositor calls or against each other. The onion skin may reach the display
 * but not the picture. The last test paints on after a snapshot to show that the snapshot's tiles
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Compositor.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/tests/PaintTestSupport.h"

namespace lumatel {
namespace {

// Tiles are 256 pixels square and numbered row by row: 0 to 2 form the upper row, 3 to 5 the lower
// one, which is 300 − 256 = 44 pixels high.
const TileGrid kGrid(600, 300);  // 3 x 2 tiles, the last column 88 pixels wide

// A layer filled with a half-transparent colour everywhere but the tile at `hole`.
LayerPtr filledLayer(const std::string& name, OmbrelColor color, int hole = -1) {
  auto layer = std::make_shared<Layer>(name, kGrid);
  layer->fillAll(premultipliedBytes(color));
  // A null tile stands for a fully transparent one, so code that reads tiles() must expect null
  // entries.
  if (hole >= 0) layer->setTile(hole, nullptr);
  return layer;
}

// "Background", A, B (active), C, D, each with a colour of its own.
std::unique_ptr<OmbrelDocument> fiveLayers() {
  // Each layer above the background has its hole at a different index, which keeps the tile lists
  // distinguishable. The final argument of the constructor below makes index 2, B, the active
  // layer.
  std::vector<LayerPtr> layers{
      filledLayer("Background", {1, 1, 1, 1}), filledLayer("A", {1, 0, 0, 0.5}, 1),
      filledLayer("B", {0, 1, 0, 0.5}, 2),     filledLayer("C", {0, 0, 1, 0.5}, 3),
      filledLayer("D", {1, 1, 0, 0.5}, 4),
  };
  layers[0]->opacity = 0.9;
  layers[2]->opacity = 0.7;
  return std::make_unique<OmbrelDocument>(600, 300, 72, std::move(layers), 2);
}

// The expected plain form, taken field by field from the layer. Inputs are compared for equality,
// so the document has to narrow the opacity from double to float in the same way.
CompositeInput plain(const Layer& layer) {
  return {layer.tiles(), static_cast<float>(layer.opacity), layer.blendMode, layer.isClipping,
          layer.isVisible};
}

TEST(DisplayCompositingTest, PlainInputsCarryEveryLayersOwnSettings) {
  auto document = fiveLayers();
  // A hidden layer stays in the list with its flag off instead of being dropped, so list positions
  // still match layer indices.
  document->layers()[1]->isVisible = false;
  document->layers()[2]->blendMode = BlendMode::multiply;
  document->layers()[3]->isClipping = true;
  std::vector<CompositeInput> expected;
  for (const LayerPtr& layer : document->layers()) expected.push_back(plain(*layer));
  EXPECT_EQ(document->compositeInputs(false), expected);
  // Without onion skin the display shows the plain form too.
  EXPECT_EQ(document->compositeInputs(true), expected);

  // A single layer has no neighbours to show.
  OmbrelDocument single(600, 300);
  OnionSkin onion;
  onion.enabled = true;
  single.setOnion(onion);
  EXPECT_EQ(single.compositeInputs(true), single.compositeInputs(false));
}

TEST(DisplayCompositingTest, OnionSkinInputs) {
  const Tint before{0.95f, 0.2f, 0.25f, 0.75f};
  const Tint after{0.15f, 0.75f, 0.35f, 0.75f};
  struct Input {
    int layer;
    float opacity;
    bool visible;
    std::optional<Tint> tint;
  };
  struct Case {
    const char* name;
    int before, after;
    bool tint;
    int active;
    std::vector<int> hidden;
    std::string bottomName;
    std::vector<Input> inputs;
  };
  // The nearest neighbour shows at 0.4 and each step further away multiplies that by 0.6: 0.4,
  // 0.24, 0.144. The active layer keeps its own opacity, and layers out of reach are absent. A
  // bottom layer named Background stays in with its own settings unless it is itself a neighbour
  // within reach; then it appears once, tinted like the others. The products are formed in double
  // and rounded to float once, so that exact comparison can hold.
  const Case cases[] = {
      {"defaults",
       1,
       1,
       true,
       2,
       {},
       "Background",
       {{0, 0.9f, true, {}}, {1, 0.4f, true, before}, {2, 0.7f, true, {}}, {3, 0.4f, true, after}}},
      {"two above",
       1,
       2,
       true,
       2,
       {},
       "Background",
       {{0, 0.9f, true, {}},
        {1, 0.4f, true, before},
        {2, 0.7f, true, {}},
        {3, 0.4f, true, after},
        {4, static_cast<float>(0.4 * 0.6), true, after}}},
      {"three below, the last of them the background",
       3,
       0,
       true,
       3,
       {},
       "Background",
       {{0, static_cast<float>(0.4 * 0.6 * 0.6), true, before},
        {1, static_cast<float>(0.4 * 0.6), true, before},
        {2, 0.4f, true, before},
        {3, 1.0f, true, {}}}},
      {"without tint",
       1,
       1,
       false,
       2,
       {},
       "Background",
       {{0, 0.9f, true, {}}, {1, 0.4f, true, {}}, {2, 0.7f, true, {}}, {3, 0.4f, true, {}}}},
      {"hidden neighbour and active layer show, a hidden background does not",
       1,
       1,
       true,
       2,
       {0, 1, 2},
       "Background",
       {{0, 0.9f, false, {}},
        {1, 0.4f, true, before},
        {2, 0.7f, true, {}},
        {3, 0.4f, true, after}}},
      {"a bottom layer of another name is left out",
       1,
       1,
       true,
       2,
       {},
       "Paper",
       {{1, 0.4f, true, before}, {2, 0.7f, true, {}}, {3, 0.4f, true, after}}},
  };
  for (const Case& c : cases) {
    auto document = fiveLayers();
    document->layers()[0]->name = c.bottomName;
    for (int i : c.hidden) document->layers()[static_cast<std::size_t>(i)]->isVisible = false;
    // Modes and clipping never reach the onion skin.
    document->layers()[2]->blendMode = BlendMode::multiply;
    document->layers()[3]->isClipping = true;
    document->setActiveIndex(c.active);
    OnionSkin onion;
    onion.enabled = true;
    onion.before = c.before;
    onion.after = c.after;
    onion.tint = c.tint;
    document->setOnion(onion);

    // Mode and clipping are the same for every expected entry, which is why Input has no fields
    // for them. The order is that of the layers, bottom first.
    std::vector<CompositeInput> expected;
    for (const Input& input : c.inputs) {
      expected.emplace_back(document->layers()[static_cast<std::size_t>(input.layer)]->tiles(),
                            input.opacity, BlendMode::normal, false, input.visible, input.tint);
    }
    EXPECT_EQ(document->compositeInputs(true), expected) << c.name;
    // The plain form is untouched by the onion settings.
    EXPECT_EQ(document->compositeInputs(false)[2].mode, BlendMode::multiply) << c.name;
    EXPECT_TRUE(document->compositeInputs(false)[3].clipping) << c.name;
  }
}

// The bytes of a display image, row by row.
std::vector<std::uint8_t> imageBytes(const Image& image) {
  // Going through RGBABuffer gives both images the same byte layout for comparing. An image that
  // cannot be converted yields an empty vector.
  const std::optional<RGBABuffer> buffer = RGBABuffer::fromImage(image);
  if (!buffer) return {};
  return std::vector<std::uint8_t>(buffer->data(), buffer->data() + buffer->byteCount());
}

TEST(DisplayCompositingTest, DisplayImagesAreTheCompositorsImagesOfTheDisplayForm) {
  auto document = fiveLayers();
  OnionSkin onion;
  onion.enabled = true;
  document->setOnion(onion);
  document->markDirty({0, 0, 1, 1});

  // The repeated 2 must collapse: the result is a map with one image per tile, hence two entries.
  const std::vector<int> indices{2, 4, 2};
  const std::map<int, Image> images = document->displayImages(indices);
  const std::map<int, Image> reference =
      Compositor::compositeImages(indices, document->compositeInputs(true), document->grid());
  ASSERT_EQ(images.size(), 2u);
  for (const auto& [index, image] : reference) {
    ASSERT_TRUE(images.count(index)) << index;
    EXPECT_EQ(images.at(index).width(), image.width()) << index;
    EXPECT_EQ(imageBytes(images.at(index)), imageBytes(image)) << index;
  }
  EXPECT_EQ(images.at(2).width(), 88);
  // The onion skin shows in the display but not in the picture.
  const std::map<int, Image> plainImages =
      Compositor::compositeImages(indices, document->compositeInputs(false), document->grid());
  // D has its hole at tile 4, so leaving D out would not show there; the difference has to come
  // from how the other layers are drawn.
  EXPECT_NE(imageBytes(images.at(4)), imageBytes(plainImages.at(4)));
  // Showing tiles does not take them off the dirty list.
  EXPECT_EQ(document->dirtyTiles().size(), 1u);
  EXPECT_TRUE(document->displayImages(std::vector<int>{}).empty());
  // Tiles run from 0 to 5, so 6 is the first invalid index. It throws, whereas an empty request
  // gives an empty map.
  EXPECT_THROW(document->displayImages(std::vector<int>{6}), std::out_of_range);
}

TEST(DisplayCompositingTest, FlattenedPictureAndSinglePixels) {
  auto document = fiveLayers();
  document->layers()[3]->blendMode = BlendMode::difference;
  document->layers()[4]->isClipping = true;
  OnionSkin onion;
  onion.enabled = true;
  document->setOnion(onion);  // never reaches the picture
  const RGBABuffer flat = document->flattened();
  const RGBABuffer reference =
      Compositor::flatten(document->compositeInputs(false), document->grid());
  ASSERT_EQ(flat.width(), 600);
  ASSERT_EQ(flat.height(), 300);
  EXPECT_EQ(flat.fingerprint(), reference.fingerprint());
  const std::optional<Image> image = document->flattenedImage();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(imageBytes(*image),
            std::vector<std::uint8_t>(flat.data(), flat.data() + flat.byteCount()));

  struct Point {
    std::int64_t x, y;
  };
  // The first and last pixel of the canvas, one inside A's hole in tile 1, and one near the upper
  // left corner of tile 5, the smallest tile.
  for (const Point p : {Point{0, 0}, Point{300, 10}, Point{599, 299}, Point{520, 260}}) {
    EXPECT_EQ(document->compositePixel(p.x, p.y), flat.pixel(p.x, p.y)) << p.x << ", " << p.y;
  }
  // Coordinates one past each side give a transparent pixel, not an exception; 600 and 300
  // themselves are already outside.
  for (const Point p : {Point{600, 0}, Point{0, 300}, Point{-1, 5}, Point{5, -1}}) {
    EXPECT_EQ(document->compositePixel(p.x, p.y), (RGBA8{0, 0, 0, 0})) << p.x << ", " << p.y;
  }

  // A pixel that only a hidden layer covers is transparent.
  OmbrelDocument hidden(300, 300);
  paintPixel(hidden, hidden.activeLayer(), 5, 5, {10, 10, 10, 255});
  EXPECT_EQ(hidden.compositePixel(5, 5), (RGBA8{10, 10, 10, 255}));
  hidden.activeLayer().isVisible = false;
  EXPECT_EQ(hidden.compositePixel(5, 5), (RGBA8{0, 0, 0, 0}));
}

TEST(DisplayCompositingTest, SnapshotsKeepTheirMoment) {
  auto document = fiveLayers();
  OnionSkin onion;
  onion.before = 4;
  document->setOnion(onion);
  document->setDpi(240);
  const DocumentSnapshot snapshot = document->snapshot();
  EXPECT_EQ(snapshot.grid, document->grid());
  EXPECT_EQ(snapshot.dpi, 240);
  EXPECT_EQ(snapshot.active, 2);
  EXPECT_EQ(snapshot.onion, onion);
  ASSERT_EQ(snapshot.layers.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(snapshot.layers[i], document->layers()[i]->state()) << i;
    // Holes are null and have no state to check. A write to a frozen tile goes to a copy, which
    // lets the snapshot share tiles with the document.
    for (const TilePtr& tile : snapshot.layers[i].tiles) {
      if (tile) {
        EXPECT_TRUE(tile->frozen()) << i;
      }
    }
  }

  // B has a tile at 0, as its hole is at 2. The bytes are copied before painting, so that a write
  // into the shared tile would show up as a difference.
  const TilePtr shown = snapshot.layers[2].tiles[0];
  const std::vector<std::uint8_t> bytes(shown->pixels(), shown->pixels() + kTileBytes);
  paintPixel(*document, document->activeLayer(), 0, 0, {0, 0, 0, 0});
  document->fillLayer(document->activeLayer(), {0, 0, 0, 1});
  EXPECT_EQ(std::vector<std::uint8_t>(shown->pixels(), shown->pixels() + kTileBytes), bytes);
  EXPECT_EQ(snapshot.layers[2].tiles[0], shown);
  EXPECT_NE(document->activeLayer().tiles()[0], shown);
}

}  // namespace
}  // namespace lumatel
