/*
 * Pins down the small value types that the interface passes around: sheets, alerts, live previews
 * and tools. The sheet tests fix identifier texts and say which values count as equal. The tool
 * tests go from identifier text to enum and JSON and back, then hold the palette, shortcuts, tips
 * and brush traits against the full list of tools. Much of this is exact text, so renaming an
 * identifier or rewording one of the quoted tips has to be matched here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/model/AlertInfo.h"
#include "app/model/LivePreview.h"
#include "app/model/Sheet.h"
#include "app/model/Tool.h"

namespace lumatel {
namespace {

TEST(SheetTest, IdentifiersAndEquality) {
  using Kind = Sheet::Kind;
  struct Case {
    Sheet sheet;
    std::string id;
  };
  const Case cases[] = {
      {Sheet::filter("gaussianBlur"), "filter-gaussianBlur"},
      {Sheet::refine("grow"), "refine-grow"},
      {Sheet::of(Kind::newDocument), "new"},
      {Sheet::of(Kind::exportPicture), "export"},
      {Sheet::of(Kind::imageSize), "imagesize"},
      {Sheet::of(Kind::canvasSize), "canvassize"},
      {Sheet::of(Kind::smoothSkin), "skin"},
      {Sheet::of(Kind::recovery), "recovery"},
      {Sheet::of(Kind::layerEffects), "effects"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sheet.id(), c.id);

  EXPECT_NE(Sheet::filter("gaussianBlur"), Sheet::filter("twirl"));
  // The same name under two kinds makes two different sheets, so equality must take in the kind as
  // well as the name.
  EXPECT_NE(Sheet::filter("grow"), Sheet::refine("grow"));
  EXPECT_EQ(Sheet::refine("grow"), Sheet::refine("grow"));
}

TEST(SheetTest, AlertsAreDistinctAndPreviewsCompareEveryField) {
  // Two alerts with the same texts are still unequal: each one made has an identity of its own, so
  // a repeated message counts as a new alert.
  EXPECT_NE(AlertInfo("Couldn't save", "Full"), AlertInfo("Couldn't save", "Full"));

  const LivePreview preview{"twirl", {{"radius", 100}, {"angle", 3.14}}, true};
  LivePreview otherValue = preview;
  otherValue.values["angle"] = 3;
  LivePreview off = preview;
  off.on = false;
  // The values are listed in the other order here, which must not matter because they are looked
  // up by key.
  EXPECT_EQ(preview, (LivePreview{"twirl", {{"angle", 3.14}, {"radius", 100}}, true}));
  EXPECT_NE(preview, otherValue);
  EXPECT_NE(preview, off);
}

TEST(ToolTest, IdentifiersAreExactAndCodedAsOneText) {
  EXPECT_EQ(enumFromRawValue<Tool>("polygonLasso"), Tool::polygonLasso);
  // Near misses: wrong capital, empty text, a trailing space, and the beginning of a real
  // identifier. None may be matched loosely.
  for (const char* text : {"PolygonLasso", "", "lasso ", "spot"}) {
    EXPECT_EQ(enumFromRawValue<Tool>(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(encodeJson(Tool::spotHeal), Json("spotHeal"));
  EXPECT_EQ(decodeJson<Tool>(Json("spotHeal")), Tool::spotHeal);
  // Decoding throws where the plain lookup returns nullopt, both for an unknown text and for a
  // value that is not text.
  EXPECT_THROW(decodeJson<Tool>(Json("spot")), JsonDecodeError);
  EXPECT_THROW(decodeJson<Tool>(Json(3)), JsonDecodeError);
}

TEST(ToolTest, ThePaletteHoldsEveryToolOnceAndEveryShortcutIsDistinct) {
  std::vector<std::size_t> sizes;
  // A multiset keeps repeats, so a tool placed in two groups shows up as a count of 2; a plain set
  // would hide it.
  std::multiset<Tool> placed;
  for (const auto& group : toolGroups()) {
    sizes.push_back(group.size());
    placed.insert(group.begin(), group.end());
  }
  // Sizes are compared in palette order. They add up to 27, so adding a tool to a group or moving
  // it to another one changes this line.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 5, 4, 5, 5}));
  const auto tools = allCases<Tool>();
  EXPECT_EQ(tools.front(), Tool::move);
  EXPECT_EQ(tools.back(), Tool::zoom);
  std::set<std::string_view> keys;
  for (Tool tool : tools) {
    EXPECT_EQ(placed.count(tool), 1u) << rawValue(tool);
    EXPECT_EQ(toolKey(tool).size(), 1u) << rawValue(tool);
    // The second member of insert()'s result is false when the key is already there, which names
    // the later of two tools sharing a shortcut.
    EXPECT_TRUE(keys.insert(toolKey(tool)).second) << "shortcut of " << rawValue(tool);
    EXPECT_FALSE(toolName(tool).empty() || toolSymbol(tool).empty()) << rawValue(tool);
    // Hints name the keys and services of this system.
    EXPECT_EQ(toolTip(tool).find("Option"), std::string_view::npos) << rawValue(tool);
    EXPECT_EQ(toolTip(tool).find("Apple"), std::string_view::npos) << rawValue(tool);
  }
  EXPECT_EQ(toolKey(Tool::hand), " ");
  EXPECT_EQ(toolTip(Tool::quickSelect),
            "Brush over a subject \u2014 on-device vision finds its edges.");
  EXPECT_EQ(toolTip(Tool::zoom), "Click to zoom in, Alt-click to zoom out.");
}

TEST(ToolTest, WhatEachToolPaintsWith) {
  struct Case {
    Tool tool;
    bool paintBrush, brushSize;
    std::optional<RetouchKind> retouch;
  };
  // Painting with a brush and using its size are separate traits: quick select and red eye need a
  // size without painting, and so do the retouch tools listed.
  const Case cases[] = {
      {Tool::brush, true, true, std::nullopt},
      {Tool::smudge, true, true, std::nullopt},
      {Tool::quickSelect, false, true, std::nullopt},
      {Tool::redEye, false, true, std::nullopt},
      {Tool::spotHeal, false, true, RetouchKind::spotHeal},
      {Tool::sharpen, false, true, RetouchKind::sharpen},
      {Tool::gradient, false, false, std::nullopt},
      {Tool::bucket, false, false, std::nullopt},
      {Tool::magicWand, false, false, std::nullopt},
      {Tool::marquee, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.tool)));
    EXPECT_EQ(isPaintBrush(c.tool), c.paintBrush);
    EXPECT_EQ(usesBrushSize(c.tool), c.brushSize);
    EXPECT_EQ(retouchKind(c.tool), c.retouch);
  }
  int sized = 0;
  for (Tool tool : allCases<Tool>()) sized += usesBrushSize(tool) ? 1 : 0;
  // The table above covers only some tools. This count runs over all of them, so a tool that gains
  // or loses a brush size is noticed even if it is not listed.
  EXPECT_EQ(sized, 13);
  // Every retouch kind has the one tool whose identifier it shares.
  for (RetouchKind kind : allCases<RetouchKind>()) {
    // Goes from kind to text to tool and back to the kind, so each retouch identifier must also be
    // spelled exactly like a tool's.
    EXPECT_EQ(retouchKind(*enumFromRawValue<Tool>(rawValue(kind))), kind);
  }
}

}  // namespace
}  // namespace lumatel
