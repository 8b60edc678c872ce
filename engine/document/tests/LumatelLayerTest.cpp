/*
 * Tests the layer record: its defaults, what a mask yields at a pixel, how copies of a layer tree
 * are kept apart, and the fingerprint that sums up a layer's state. The mask and fingerprint cases
 * start from one fixed sample layer and alter it, so a difference in the result comes from the
 * altered field. The fingerprint cases cover which fields count, the order of children, and
 * numbers outside the usual range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/document/LumatelLayer.h"

namespace lumatel {
namespace {

// The id is parsed from a constant, so separate calls build equal layers; the fingerprint tests
// compare a fresh sample with an altered one and need that.
LumatelLayer sampleLayer() {
  LumatelLayer layer(*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Sky",
                     LumatelLayerKind::pixel);
  layer.pixels = TileSet(TileGrid(300, 200));
  layer.pixels->setPixel(10, 10, {50, 60, 70, 255});
  return layer;
}

TEST(LumatelLayerTest, DefaultsAndPixelLayers) {
  const LumatelLayer layer(Uuid::random(), "Layer 1", LumatelLayerKind::group);
  EXPECT_EQ(layer.opacity, 1);
  EXPECT_EQ(layer.blendMode, BlendMode::normal);
  EXPECT_TRUE(layer.isVisible);
  EXPECT_TRUE(layer.maskEnabled);
  EXPECT_TRUE(layer.isExpanded);
  EXPECT_FALSE(layer.pixels || layer.mask || layer.adjustment || layer.fill || layer.text ||
               layer.shape);
  EXPECT_EQ(layer.effects, EffectsSpec());
  EXPECT_TRUE(layer.isGroup());

  const LumatelLayer pixel = LumatelLayer::pixelLayer("Background", TileGrid(600, 300));
  ASSERT_TRUE(pixel.pixels.has_value());
  // Three columns by two rows of tiles cover 600 x 300.
  EXPECT_EQ(pixel.pixels->tiles().size(), 6u);
  EXPECT_EQ(pixel.kind, LumatelLayerKind::pixel);
  // Two calls with the same name and grid still give layers with different ids.
  EXPECT_NE(pixel.id, LumatelLayer::pixelLayer("Background", TileGrid(600, 300)).id);
  EXPECT_EQ(displayName(LumatelLayerKind::adjustment), "Adjustment layer");
  EXPECT_EQ(displayName(LumatelLayerKind::group), "Group");
  // The capitalised spelling is not accepted as a raw value, so the lookup comes back empty.
  EXPECT_FALSE(enumFromRawValue<LumatelLayerKind>("Pixel").has_value());
  EXPECT_TRUE(LumatelLayer(Uuid(), "", LumatelLayerKind::fill).isVector());
}

TEST(LumatelLayerTest, MaskValue) {
  LumatelLayer layer = sampleLayer();
  EXPECT_EQ(layer.maskValue(5, 5), 255);  // no mask
  layer.mask = TileSet(TileGrid(300, 200));
  layer.mask->setPixel(5, 5, {255, 255, 255, 255});
  layer.mask->setPixel(6, 5, {40, 40, 40, 40});
  // The mask stores how much is hidden, and the value is 255 minus it: a stored 255 gives 0, a
  // stored 40 gives 215.
  EXPECT_EQ(layer.maskValue(5, 5), 0);
  EXPECT_EQ(layer.maskValue(6, 5), 215);
  EXPECT_EQ(layer.maskValue(299, 5), 255);  // absent tile
  // Positions outside the 300 x 200 canvas read as unmasked; row 200 is the first one below it.
  EXPECT_EQ(layer.maskValue(-1, 5), 255);
  EXPECT_EQ(layer.maskValue(5, 200), 255);
  // The switch wins over the stored pixel, which gave 0 at this position a moment ago.
  layer.maskEnabled = false;
  EXPECT_EQ(layer.maskValue(5, 5), 255);
}

TEST(LumatelLayerTest, FreezeAllProtectsCopiesDownTheTree) {
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(sampleLayer());
  const LumatelLayer kept = group;
  // The call is made on the group while the later write goes to its child's raster, so freezing
  // has to reach down through the children. The write then lands in the other tree alone, and this
  // copy still reads 50, 60, 70, 255.
  kept.freezeAll();
  group.children[0].pixels->setPixel(10, 10, {1, 2, 3, 4});
  EXPECT_EQ(kept.children[0].pixels->pixel(10, 10), (RGBA8{50, 60, 70, 255}));
  EXPECT_EQ(group.children[0].pixels->pixel(10, 10), (RGBA8{1, 2, 3, 4}));
}

TEST(LumatelLayerTest, FingerprintFollowsWhatTheUserSeesOrSets) {
  const LumatelLayer base = sampleLayer();
  const std::uint64_t print = base.fingerprint();
  EXPECT_EQ(sampleLayer().fingerprint(), print);

  struct Change {
    const char* name;
    std::function<void(LumatelLayer&)> apply;
    // Whether the fingerprint has to differ from the sample's after the change.
    bool changes;
  };
  // Opacity counts in steps of a ten-thousandth: 0.99996 is 9999.6 steps, which rounds to the
  // 10000 of a full opacity, while 0.9999 is 9999 and differs. Presence counts as well, so an
  // empty mask is not the same as no mask.
  const Change changes[] = {
      {"version", [](LumatelLayer& l) { l.version = 9; }, false},
      {"expanded", [](LumatelLayer& l) { l.isExpanded = false; }, false},
      {"opacity within a ten-thousandth", [](LumatelLayer& l) { l.opacity = 0.99996; }, false},
      {"opacity", [](LumatelLayer& l) { l.opacity = 0.9999; }, true},
      {"fill opacity", [](LumatelLayer& l) { l.fillOpacity = 0.5; }, true},
      {"name", [](LumatelLayer& l) { l.name = "Sea"; }, true},
      {"kind", [](LumatelLayer& l) { l.kind = LumatelLayerKind::fill; }, true},
      {"blend mode", [](LumatelLayer& l) { l.blendMode = BlendMode::screen; }, true},
      {"visibility", [](LumatelLayer& l) { l.isVisible = false; }, true},
      {"lock", [](LumatelLayer& l) { l.isLocked = true; }, true},
      {"clipping", [](LumatelLayer& l) { l.isClipping = true; }, true},
      {"mask switch", [](LumatelLayer& l) { l.maskEnabled = false; }, true},
      {"pixels",
       [](LumatelLayer& l) {
         l.pixels->setPixel(0, 0, {1, 1, 1, 1});
       },
       true},
      {"no pixels", [](LumatelLayer& l) { l.pixels.reset(); }, true},
      {"empty mask", [](LumatelLayer& l) { l.mask = TileSet(l.pixels->grid()); }, true},
      {"an effect", [](LumatelLayer& l) { l.effects.glowSize = 13; }, true},
      {"a fill setting", [](LumatelLayer& l) { l.fill = FillSpec(FillKind::solid); }, true},
      {"an adjustment",
       [](LumatelLayer& l) { l.adjustment = AdjustmentSpec(AdjustmentType::invert); }, true},
      {"a text", [](LumatelLayer& l) { l.text = TextSpec("Hi"); }, true},
      {"a shape", [](LumatelLayer& l) { l.shape = ShapeSpec(ShapeKind::star); }, true},
  };
  for (const Change& c : changes) {
    // A fresh sample for each entry keeps the changes from adding up.
    LumatelLayer layer = sampleLayer();
    c.apply(layer);
    EXPECT_EQ(layer.fingerprint() != print, c.changes) << c.name;
  }

  LumatelLayer withFill = sampleLayer();
  withFill.fill = FillSpec(FillKind::solid);
  LumatelLayer otherFill = withFill;
  // Both layers have a fill here, so the values inside it must enter the fingerprint, not just its
  // presence.
  otherFill.fill->scale = 33;
  EXPECT_NE(withFill.fingerprint(), otherFill.fingerprint());
}

TEST(LumatelLayerTest, FingerprintOfChildrenDependsOnTheirOrder) {
  LumatelLayer a = sampleLayer(), b = sampleLayer();
  b.name = "Other";
  LumatelLayer group(Uuid(), "G", LumatelLayerKind::group);
  group.children = {a, b};
  // The copy keeps the group's id, name and children, which leaves their order as the one
  // difference.
  LumatelLayer swapped = group;
  std::swap(swapped.children[0], swapped.children[1]);
  EXPECT_NE(group.fingerprint(), swapped.fingerprint());
}

TEST(LumatelLayerTest, FingerprintOfOutOfRangeValuesIsDefined) {
  // Stored files can hold any number; the fingerprint clamps before converting.
  const double odd[] = {-3, 1e300, std::numeric_limits<double>::quiet_NaN(), -INFINITY};
  // Converting a NaN, or a double beyond the integer's range, is undefined behaviour in C++. The
  // loop therefore asks for a nonzero result and not for a particular one.
  for (double value : odd) {
    LumatelLayer layer = sampleLayer();
    layer.opacity = value;
    layer.fillOpacity = value;
    EXPECT_NE(layer.fingerprint(), 0u);
  }
  LumatelLayer high = sampleLayer(), one = sampleLayer();
  // An opacity of 7 is clamped to 1, the default the other sample still has.
  high.opacity = 7;
  EXPECT_EQ(high.fingerprint(), one.fingerprint());
  // A record that cannot be encoded is left out rather than failing.
  LumatelLayer broken = sampleLayer();
  broken.effects.shadowBlur = std::nan("");
  LumatelLayer noEffects = sampleLayer();
  // Leaving the record out is still distinct from holding default effects.
  EXPECT_NE(broken.fingerprint(), noEffects.fingerprint());
}

}  // namespace
}  // namespace lumatel
