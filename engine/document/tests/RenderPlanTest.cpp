/*
 * Tests the planning step, which turns a list of layers into nodes ready to render, together with
 * the keys of the rasters it keeps in the cache. Generated content is found again by its settings
 * and canvas size; effect rasters also depend on the layer's version and pixels. Some tests hand
 * layers to the planner with an empty cache, while others go through a document, whose cache
 * outlives edits and so shows what is reused. The rest render the nodes and check pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/document/tests/RendererFixture.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using LumatelRenderer::plan;

// A key is the 64-bit hash of a setting's JSON text, written in hexadecimal. The expected strings
// are fixed, so a change in member order or number format shows up here.
TEST(RenderPlanTest, SpecKeysHashTheSortedStoredForm) {
  // FNV-1a of the texts, worked out by hand.
  EXPECT_EQ(LumatelRenderer::specKey(std::optional<TextSpec>{}), "5b9bc4ba528108e4");  // null
  EXPECT_EQ(LumatelRenderer::specKey(RGBA{1, 0, 0.5, 1}),
            "abe9bfd3fbe16a06");  // {"a":1.0,"b":0.5,"g":0.0,"r":1.0}
  // {"a":"x335","b":1}, whose hash starts with a zero digit.
  EXPECT_EQ(LumatelRenderer::specKeyOfJson(Json{{"b", 1}, {"a", "x335"}}), "9a087f27f44422");

  TextSpec text("Qaro");
  // A bare value and an optional holding it give the same key, so callers may pass either.
  EXPECT_EQ(LumatelRenderer::specKey(text), LumatelRenderer::specKey(std::optional(text)));
  TextSpec moved = text;
  moved.x += 1;
  EXPECT_NE(LumatelRenderer::specKey(moved), LumatelRenderer::specKey(text));

  TextSpec unstorable = text;
  // A value that cannot be stored gets the key "?" instead of an error; a NaN does so here, and
  // text that is not UTF-8 does so below.
  unstorable.size = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(LumatelRenderer::specKey(unstorable), "?");
  TextSpec notUtf8 = text;
  notUtf8.text = "\xff\xfe";
  EXPECT_EQ(LumatelRenderer::specKey(notUtf8), "?");
}

TEST(RenderPlanTest, GeneratedContentIsReusedUntilItsSettingsOrTheCanvasChange) {
  LumatelDocument document(300, 200);
  const Uuid id = document.addText(TextSpec("Qaro"));
  const auto textRaster = [&] {
    // The layer is looked up on each call, so the raster belongs to the record as it stands after
    // the latest update.
    return LumatelRenderer::contentRaster(*document.layer(id), document.grid(), document.cache());
  };
  const RenderCache::Raster first = textRaster();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->grid(), document.grid());
  EXPECT_FALSE(first->isEmpty());
  EXPECT_EQ(textRaster(), first);
  // The planner uses the same entry as the direct call. The text layer is the topmost, hence the
  // last node.
  EXPECT_EQ(plan(document.layers(), document.grid(), document.cache()).back().raster, first);

  // The update leaves the version alone, and the raster is built anew all the same: content is
  // keyed by its settings.
  document.update(id, false, [](LumatelLayer& layer) { layer.text->size = 40; });
  const RenderCache::Raster resized = textRaster();
  EXPECT_NE(resized, first);
  EXPECT_EQ(textRaster(), resized);
  // One entry per layer: going back to the old settings builds again.
  document.update(id, false, [](LumatelLayer& layer) { layer.text->size = 72; });
  // The first raster is still held by the test, so equal settings with a different pointer mean a
  // second build.
  EXPECT_NE(textRaster(), first);
  EXPECT_EQ(document.cache().rasterCount(), 1u);

  const RenderCache::Raster before = textRaster();
  const TileGrid wider(400, 200);
  // The layer is unchanged here; the wider canvas alone asks for another raster.
  EXPECT_NE(LumatelRenderer::contentRaster(*document.layer(id), wider, document.cache()), before);

  // A duplicate has an id and so an entry of its own.
  document.duplicate(id);
  plan(document.layers(), document.grid(), document.cache());
  EXPECT_EQ(document.cache().rasterCount(), 2u);
}

TEST(RenderPlanTest, OnlyLayersWithContentAskForRasters) {
  const TileGrid grid(300, 200);
  struct Case {
    const char* name;
    LumatelLayer layer;
    bool raster;
    bool effect;  // an effect raster is asked of the cache
  };
  // Takes the layer by value, so the layers reused in several cases keep their effects off.
  const auto withEffects = [](LumatelLayer layer, bool shadow, bool overlay) {
    layer.effects.shadowOn = shadow;
    layer.effects.overlayOn = overlay;
    return layer;
  };
  LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
  text.text = TextSpec("Qaro");
  LumatelLayer fill(Uuid::random(), "Fill", LumatelLayerKind::fill);
  fill.fill = FillSpec(FillKind::solid);
  LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
  shape.shape = ShapeSpec(ShapeKind::ellipse);
  const LumatelLayer pixels = LumatelLayer::pixelLayer("Pixels", grid);
  // A drop shadow needs a raster of its own, whereas an overlay travels on the node as a colour
  // and asks nothing of the cache. Without content there is nothing to cast a shadow from, so
  // groups, adjustments and layers lacking pixels or settings ask for neither raster.
  Case cases[] = {
      {"pixel layer with a shadow", withEffects(pixels, true, false), true, true},
      {"pixel layer with only an overlay", withEffects(pixels, false, true), true, false},
      {"pixel layer without pixels",
       withEffects(LumatelLayer(Uuid::random(), "Empty", LumatelLayerKind::pixel), true, false),
       false, false},
      {"text with a shadow", withEffects(text, true, false), true, true},
      {"fill", fill, true, false},
      {"shape with a shadow and an overlay", withEffects(shape, true, true), true, true},
      {"text without its settings",
       withEffects(LumatelLayer(Uuid::random(), "T", LumatelLayerKind::text), true, false), false,
       false},
      {"adjustment with a shadow",
       withEffects(adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert)), true, true), false,
       false},
      {"group with a shadow", withEffects(groupLayerOf({pixels}), true, false), false, false},
  };
  for (Case& c : cases) {
    RenderCache cache;
    c.layer.isVisible = false;  // hidden layers are planned and cached all the same
    const std::vector<PlanNode> nodes = plan(std::span(&c.layer, 1), grid, cache);
    ASSERT_EQ(nodes.size(), 1u) << c.name;
    EXPECT_FALSE(nodes[0].visible) << c.name;
    EXPECT_EQ(nodes[0].raster != nullptr, c.raster) << c.name;
    // The pixel layers here are blank, yet their shadow still counts as an entry: the number shows
    // that the cache was asked, not that something was drawn.
    EXPECT_EQ(cache.effectCount(), c.effect ? 1u : 0u) << c.name;
    // The overlay follows its setting alone and appears even on nodes without a raster.
    EXPECT_EQ(nodes[0].overlay.has_value(), c.layer.effects.overlayOn) << c.name;
    EXPECT_EQ(nodes[0].program != nullptr, c.layer.isAdjustment()) << c.name;
  }
}

TEST(RenderPlanTest, ClippingIsNormalisedInEveryList) {
  using K = LumatelLayerKind;
  struct Case {
    const char* name;
    std::vector<std::pair<K, bool>> layers;  // kind, clipping
    std::vector<bool> expected;
  };
  // The lists run from the lowest layer up. A clipping flag holds only with a base beneath, and
  // neither the bottom of the list nor an adjustment that does not clip provides one. A layer that
  // loses its flag becomes a base itself: in adjustment, clipping pixel, clipping pixel, the
  // second layer ends as false and the third clips to it. A clipping adjustment does not break the
  // run above it.
  const Case cases[] = {
      {"the lowest layer", {{K::pixel, true}, {K::pixel, true}}, {false, true}},
      {"above an adjustment",
       {{K::pixel, false}, {K::adjustment, false}, {K::pixel, true}},
       {false, false, false}},
      {"above another clipping layer",
       {{K::pixel, false}, {K::pixel, true}, {K::adjustment, true}, {K::pixel, true}},
       {false, true, true, true}},
      {"a base that was clipping",
       {{K::adjustment, false}, {K::pixel, true}, {K::pixel, true}},
       {false, false, true}},
      {"a clipped adjustment", {{K::group, false}, {K::adjustment, true}}, {false, true}},
  };
  const TileGrid grid(10, 10);
  for (const Case& c : cases) {
    std::vector<LumatelLayer> layers;
    // The layers go in with their flags as stored; the planner does the correcting.
    for (const auto& [kind, clipping] : c.layers) {
      LumatelLayer layer(Uuid::random(), "L", kind);
      layer.isClipping = clipping;
      layers.push_back(layer);
    }
    RenderCache cache;
    // The same rule inside a group.
    const std::vector<PlanNode> nodes =
        plan(std::vector{groupLayerOf(layers)}, grid, cache).front().children;
    ASSERT_EQ(nodes.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_EQ(nodes[i].clipping, c.expected[i]) << c.name << ", layer " << i;
    }
  }
}

TEST(RenderPlanTest, StoredValuesAreBoundedAndForeignRastersLeftOut) {
  const TileGrid grid(300, 200);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double stored;
    float planned;
  };
  // NaN and values below 0 become 0, values above 1 become 1, and those between pass unchanged.
  const Case values[] = {{nan, 0}, {-0.5, 0}, {0.25, 0.25f}, {1, 1}, {3, 1}};
  for (const Case& c : values) {
    LumatelLayer layer = LumatelLayer::pixelLayer("L", grid);
    layer.opacity = layer.fillOpacity = c.stored;
    layer.effects.overlayOn = true;
    // Red takes the value under test, while blue holds -1 throughout and must come out as 0.
    layer.effects.overlayColor = RGBA{c.stored, 0.5, -1, 1};
    layer.effects.overlayOpacity = c.stored;
    RenderCache cache;
    const PlanNode node = plan(std::span(&layer, 1), grid, cache).front();
    EXPECT_EQ(node.opacity, c.planned) << c.stored;
    EXPECT_EQ(node.fill, c.planned) << c.stored;
    EXPECT_EQ(node.overlay->r, c.planned) << c.stored;
    EXPECT_EQ(node.overlay->b, 0.0f);
    EXPECT_EQ(node.overlay->opacity, c.planned) << c.stored;
  }

  // Its raster and its mask are both on grids other than the plan's. Both are dropped, and with
  // the raster goes the shadow that would be built from it.
  LumatelLayer foreign =
      pixelLayerOf("Foreign", paintedRaster(TileGrid(600, 600), {0, 0, 600, 600}, {9, 9, 9, 255}));
  foreign.mask = TileSet(TileGrid(10, 10));
  foreign.effects.shadowOn = true;
  // The pixels fit here and only the mask is on another grid.
  LumatelLayer masked = LumatelLayer::pixelLayer("Masked", grid);
  masked.mask = TileSet(TileGrid(600, 600));
  LumatelLayer off = LumatelLayer::pixelLayer("Off", grid);
  off.mask = TileSet(grid);
  // This mask fits the grid; being switched off is what keeps it out of the node.
  off.maskEnabled = false;
  RenderCache cache;
  const std::vector<PlanNode> nodes = plan(std::vector{foreign, masked, off}, grid, cache);
  EXPECT_FALSE(nodes[0].raster);
  EXPECT_FALSE(nodes[0].mask);
  EXPECT_FALSE(nodes[0].under);
  EXPECT_FALSE(nodes[1].mask);
  EXPECT_FALSE(nodes[2].mask);
  // Filled with ones beforehand, so the zeros found afterwards must have been written by the
  // render.
  std::vector<std::uint8_t> tile(kTileBytes, 1);
  LumatelRenderer::renderTile(1, nodes, tile.data());
  EXPECT_TRUE(std::all_of(tile.begin(), tile.end(), [](std::uint8_t b) { return b == 0; }));
}

// The fault of keying effect rasters by version: a preview applied at version v + 1, reverted to
// v and applied again at v + 1 found the first preview's effects.
TEST(RenderPlanTest, AnEffectRasterIsNotFoundAgainAfterARevertedPreview) {
  LumatelDocument document(300, 200);
  const Uuid id = *document.activeID();
  document.update(id, true, [](LumatelLayer& layer) { layer.effects.shadowOn = true; });
  // The committed state, shadow included, is what the revert further down returns to.
  document.commit("Drop Shadow");
  const auto effectKey = [&] {
    return LumatelRenderer::effectKey(*document.layer(id), document.grid());
  };
  const std::string committed = effectKey();
  EXPECT_EQ(effectKey(), committed);

  document.update(id, true, [](LumatelLayer& layer) {
    layer.pixels->setPixel(5, 5, {255, 0, 0, 255});
  });
  const std::string preview = effectKey();
  // Remembered to prove below that the second preview reaches the same version number.
  const int previewVersion = document.layer(id)->version;
  // The shadow the preview's render built.
  const auto marker = std::make_shared<TileSet>(document.grid());
  marker->setPixel(0, 0, {0, 0, 0, 200});
  const RenderCache::Raster shadow =
      document.cache().effect(id, preview, [&] { return std::optional<TileSet>(*marker); });
  EXPECT_EQ(plan(document.layers(), document.grid(), document.cache()).front().under, shadow);

  document.revertToLastCommit();
  // Going back to the committed pixels and version gives the committed key again.
  EXPECT_EQ(effectKey(), committed);
  document.update(id, true, [](LumatelLayer& layer) {
    layer.pixels->setPixel(9, 9, {0, 255, 0, 255});
  });
  // The condition the test depends on: version and effect settings match the first preview, so the
  // pixels have to tell the keys apart.
  EXPECT_EQ(document.layer(id)->version, previewVersion);
  EXPECT_NE(effectKey(), preview);
  EXPECT_NE(plan(document.layers(), document.grid(), document.cache()).front().under, shadow);

  // Settings and canvas size enter the key as well.
  const std::string applied = effectKey();
  // The version is not raised, so the key changes through the setting itself.
  document.update(id, false, [](LumatelLayer& layer) { layer.effects.shadowBlur = 3; });
  EXPECT_NE(effectKey(), applied);
  EXPECT_NE(LumatelRenderer::effectKey(*document.layer(id), TileGrid(301, 200)), effectKey());
}

// A crisp black shadow 8 pixels to the right of a square at x, over white.
struct ShadowedSquare {
  // Has to stay declared before the id, whose initialiser adds a layer to this document.
  LumatelDocument document{300, 200, 72, OmbrelColor{1, 1, 1, 1}};
  Uuid id = document.addPixelLayer();

  // With no blur and full opacity the shadow has hard edges and is plain black, so a single pixel
  // is enough to detect it.
  ShadowedSquare() {
    document.update(id, true, [](LumatelLayer& layer) {
      layer.effects.shadowOn = true;
      layer.effects.shadowBlur = 0;
      layer.effects.shadowAngle = 180;
      layer.effects.shadowOpacity = 1;
    });
    document.commit("Drop Shadow");
  }
  // The square covers columns x to x + 39 and its shadow x + 8 to x + 47, which leaves a visible
  // strip from x + 40. For x = 40 that strip is 80 to 87, for x = 140 it is 180 to 187. The flag
  // says whether the version rises with the edit.
  void paint(int x, bool bump) {
    document.update(id, bump, [&](LumatelLayer& layer) {
      layer.pixels = paintedRaster(document.grid(), {x, 40, 40, 40}, {0, 0, 255, 255});
    });
  }
  // Reads the red channel, which is 255 on the white ground and 0 in the shadow. The blue square
  // has no red either, so the probed column must lie beside the square.
  bool shadowAt(int x) const { return LumatelRenderer::pixel(document, x, 60)[0] < 40; }
};

TEST(RenderPlanTest, ReappliedPreviewsRenderTheEffectsOfTheirOwnPixels) {
  ShadowedSquare square;
  square.paint(40, true);  // the preview
  // This render also puts the first preview's shadow into the cache; without it there would be
  // nothing stale to find later.
  EXPECT_TRUE(square.shadowAt(84));
  square.document.revertToLastCommit();
  square.paint(140, true);  // applied again at the same version
  // Column 84 lies in the shadow strip of the first square only, so a dark pixel here would come
  // from the reverted preview.
  EXPECT_FALSE(square.shadowAt(84));
  EXPECT_TRUE(square.shadowAt(184));
}

TEST(RenderPlanTest, EffectsFollowPixelsWhenTheVersionRises) {
  ShadowedSquare square;
  square.paint(40, true);
  const auto under = [&] {
    const LumatelDocument& d = square.document;
    return LumatelRenderer::plan(d.layers(), d.grid(), d.cache()).back().under;
  };
  const RenderCache::Raster shadow = under();
  ASSERT_TRUE(shadow);
  // The pixels move to column 140, but the version stays, so the cached shadow is used again and
  // still shows at column 84.
  square.paint(140, false);  // a stroke point: the shadow stays where it was
  EXPECT_EQ(under(), shadow);
  EXPECT_TRUE(square.shadowAt(84));
  // The same pixels once more, now with a rising version, which makes the shadow catch up with the
  // square.
  square.paint(140, true);  // the stroke's end
  EXPECT_NE(under(), shadow);
  EXPECT_TRUE(square.shadowAt(184));

  // Fill opacity 0 leaves the shadow in full.
  square.document.update(square.id, false, [](LumatelLayer& layer) { layer.fillOpacity = 0; });
  // Column 144 is inside the square but left of its shadow, which starts at 148. With the fill
  // gone the white ground shows there, while the shadow at 184 stays fully black.
  EXPECT_EQ(LumatelRenderer::pixel(square.document, 144, 60), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(LumatelRenderer::pixel(square.document, 184, 60), (RGBA8{0, 0, 0, 255}));
}

TEST(RenderPlanTest, PlansOfACapturedStateMayBeRenderedOnManyThreadsAtOnce) {
  LumatelDocument document(600, 300);
  const TileGrid& grid = document.grid();
  // The stack mixes plain pixels, an adjustment and generated text, so the threads go through the
  // different kinds of node and share the document's cache.
  document.insert(pixelLayerOf("A", paintedRaster(grid, {20, 20, 400, 200}, {200, 20, 0, 255})),
                  true);
  document.insert(
      adjustmentLayerOf(AdjustmentSpec(AdjustmentType::hueSaturation), BlendMode::normal, 0.6),
      true);
  LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
  text.text = TextSpec("Qaro");
  document.insert(text, true);
  // The threads read the captured layers and grid instead of the live document.
  const LumatelDocument::State state = document.capture();
  // The reference is rendered on one thread first, which also fills the cache the threads then
  // share.
  const std::uint64_t expected =
      LumatelRenderer::flatten(plan(state.layers, state.grid, document.cache()), state.grid)
          .fingerprint();
  // Sized in advance so that each thread writes to its own element and no lock is needed.
  std::vector<std::uint64_t> got(8);
  concurrentPerform(got.size(), [&](std::size_t i) {
    got[i] = LumatelRenderer::flatten(plan(state.layers, state.grid, document.cache()), state.grid)
                 .fingerprint();
  });
  for (std::uint64_t fingerprint : got) EXPECT_EQ(fingerprint, expected);
}

}  // namespace
}  // namespace lumatel
