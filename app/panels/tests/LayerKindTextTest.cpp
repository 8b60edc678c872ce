/*
 * Checks the description text that LayerRowView::kindText builds for a layer, and the percent
 * rounding of wholePercent, with a table of inputs and expected results for both. The layers are
 * built in memory and passed straight in, so no panel or document is needed.
 */
#include <gtest/gtest.h>

#include "app/panels/LayerKindText.h"
#include "app/panels/LayerRowView.h"

namespace lumatel {
namespace {

LumatelLayer layerOf(LumatelLayerKind kind, BlendMode mode, double opacity) {
  LumatelLayer layer(Uuid::random(), "L", kind);
  layer.blendMode = mode;
  layer.opacity = opacity;
  return layer;
}

TEST(LayerKindTextTest, DescribesKindModeAndOpacity) {
  LumatelLayer levels = layerOf(LumatelLayerKind::adjustment, BlendMode::normal, 0.5);
  // With a spec the text names the adjustment type. The row below that sets none falls back to the
  // plain word "Adjustment".
  levels.adjustment = AdjustmentSpec(AdjustmentType::levels);
  LumatelLayer group = layerOf(LumatelLayerKind::group, BlendMode::screen, 0.75);
  // Three children give "(3)", and a group without children still reads "(0)".
  for (int i = 0; i < 3; ++i) group.children.push_back(layerOf(LumatelLayerKind::pixel, {}, 1));
  LumatelLayer fill = layerOf(LumatelLayerKind::fill, BlendMode::add, 1);
  fill.fillOpacity = 0.2;  // never shown

  struct Case {
    LumatelLayer layer;
    const char* text;
  };
  // Normal mode and full opacity are left out of the text. An opacity of 0.998 is 99.8 percent, so
  // it is shown, but rounds to "100%".
  const Case cases[] = {
      {layerOf(LumatelLayerKind::pixel, BlendMode::normal, 1), "Pixels"},
      {layerOf(LumatelLayerKind::shape, BlendMode::multiply, 1), "Shape \u00B7 Multiply"},
      {levels, "Levels \u00B7 50%"},
      {group, "Group (3) \u00B7 Screen \u00B7 75%"},
      {layerOf(LumatelLayerKind::group, BlendMode::normal, 1), "Group (0)"},
      {layerOf(LumatelLayerKind::adjustment, BlendMode::normal, 1), "Adjustment"},
      {layerOf(LumatelLayerKind::text, BlendMode::luminosity, 1), "Text \u00B7 Luminosity"},
      {fill, "Fill \u00B7 Add (Linear Dodge)"},
      // The percentage appears below 0.999 and rounds halves away from zero.
      {layerOf(LumatelLayerKind::pixel, BlendMode::normal, 0.999), "Pixels"},
      {layerOf(LumatelLayerKind::pixel, BlendMode::normal, 0.998), "Pixels \u00B7 100%"},
      {layerOf(LumatelLayerKind::pixel, BlendMode::normal, 0.125), "Pixels \u00B7 13%"},
      {layerOf(LumatelLayerKind::pixel, BlendMode::normal, 0.505), "Pixels \u00B7 51%"},
      {layerOf(LumatelLayerKind::pixel, BlendMode::normal, 0), "Pixels \u00B7 0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LayerRowView::kindText(c.layer), c.text);
  }
}

TEST(LayerKindTextTest, WholePercentRoundsHalvesAwayFromZero) {
  // 0.125 is exact in binary, so it tells the rounding rules apart: 12.5 gives 13 here, where
  // halves to even would give 12. 1e300 and NaN fit no 64-bit integer and must come back as 0.
  const std::pair<double, std::int64_t> cases[] = {
      {0.505, 51},   {0.004, 0}, {0.125, 13}, {0.135, 14}, {0.995, 100},
      {-0.125, -13}, {1, 100},   {0, 0},      {1e300, 0},  {std::nan(""), 0}};
  for (const auto& [fraction, percent] : cases) {
    SCOPED_TRACE(fraction);
    EXPECT_EQ(wholePercent(fraction), percent);
  }
}

}  // namespace
}  // namespace lumatel
