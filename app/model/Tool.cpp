/*
 * Answers questions about the editing tools from one constant table and a few small
 * classifications. Name, symbol, key and tip come from the table row at the tool's enum value, so
 * the rows and the enum must keep the same order. The brush questions build on each other:
 * usesBrushSize asks isPaintBrush and retouchKind before adding its own two tools. The palette
 * sections are a separate list with an order of their own.
 */
#include "app/model/Tool.h"

#include <cstddef>

namespace lumatel {

namespace {

// One table row. The views point at string literals, so what the lookups hand out stays valid for
// the whole run.
struct ToolInfo {
  std::string_view name;
  std::string_view symbol;
  std::string_view key;
  std::string_view tip;
};

// In case order. The symbols of sponge, blur, bucket and text are our own choice: water drops
// for the sponge, soft dots for blur, a falling drop for the bucket, and the text glyph.
constexpr std::array<ToolInfo, caseCount<Tool>()> kTools{{
    {"Move", "arrow.up.and.down.and.arrow.left.and.right", "v",
     "Drag to move the current layer. Text and shapes stay editable."},
    {"Rectangle Select", "rectangle.dashed", "m", "Drag a rectangle. Shift adds, Alt takes away."},
    {"Ellipse Select", "circle.dashed", "e", "Drag an oval. Shift adds, Alt takes away."},
    {"Lasso", "lasso", "l", "Draw around an area freehand."},
    {"Polygon Lasso", "skew", "p",
     "Click corner points; double-click (or click the first point) to finish."},
    {"Magic Wand", "wand.and.stars", "w",
     "Click a color. Tolerance sets how alike colors must be."},
    {"Quick Select", "wand.and.rays", "q",
     "Brush over a subject \u2014 on-device vision finds its edges."},
    {"Crop", "crop", "c", "Drag the area to keep, then press Return (or Apply)."},
    {"Brush", "paintbrush.pointed.fill", "b",
     "Paint with any Ombrel brush. On a mask: black hides, white shows."},
    {"Eraser", "eraser.fill", "x", "Erase pixels (or reveal on a mask)."},
    {"Smudge", "hand.point.up.left.fill", "u", "Push paint around like a fingertip."},
    {"Clone Stamp", "seal.fill", "s", "Alt-click a source, then paint to copy it."},
    {"Healing Brush", "bandage.fill", "j",
     "Alt-click a source, then paint: texture is copied and colors blend in seamlessly."},
    {"Spot Healing", "cross.case.fill", "k",
     "Paint over a spot or blemish; the source is chosen for you."},
    {"Red Eye", "eye.fill", "r", "Click a red pupil (size = the circle)."},
    {"Dodge (lighten)", "circle.lefthalf.filled.inverse", "o",
     "Paint to lighten shadows, midtones or highlights."},
    {"Burn (darken)", "flame.fill", "n", "Paint to darken shadows, midtones or highlights."},
    {"Sponge", "humidity.fill", "y", "Paint to remove (or add) color."},
    {"Blur Brush", "aqi.medium", "f", "Paint to soften detail."},
    {"Sharpen Brush", "triangle.fill", "a", "Paint to crispen detail."},
    {"Gradient", "square.bottomhalf.filled", "g",
     "Drag to lay a gradient from the paint color to the second color."},
    {"Paint Bucket", "drop.fill", "d", "Click to fill similar connected colors."},
    {"Text", "textformat", "t",
     "Click to add text (edit it in Properties). Click text to select it."},
    {"Shape", "square.on.circle", "h", "Drag to draw a shape layer."},
    {"Eyedropper", "eyedropper.halffull", "i", "Click to pick a color from the picture."},
    {"Hand", "hand.raised.fill", " ", "Drag to scroll the canvas (or hold Space with any tool)."},
    {"Zoom", "magnifyingglass", "z", "Click to zoom in, Alt-click to zoom out."},
}};

// The enum value is the index: Tool::brush is 8 and finds the ninth row, "Brush" with key "b". A
// row moved without its enumerator would give tools each other's texts. A missing row at the end
// still compiles and leaves empty texts, as the array's length comes from caseCount and not from
// the rows.
const ToolInfo& info(Tool tool) { return kTools[static_cast<std::size_t>(tool)]; }

}  // namespace

std::string_view toolName(Tool tool) { return info(tool).name; }
std::string_view toolSymbol(Tool tool) { return info(tool).symbol; }
std::string_view toolKey(Tool tool) { return info(tool).key; }
std::string_view toolTip(Tool tool) { return info(tool).tip; }

bool isPaintBrush(Tool tool) {
  return tool == Tool::brush || tool == Tool::eraser || tool == Tool::smudge;
}

bool usesBrushSize(Tool tool) {
  // The optional is tested for holding a value, not for which one, so every retouch kind counts.
  // With the three paint brushes, the eight retouch tools and the two named here, 13 tools answer
  // true.
  return isPaintBrush(tool) || retouchKind(tool) || tool == Tool::quickSelect ||
         tool == Tool::redEye;
}

// A new retouch tool needs a case here. Without one it falls to the default, gives nothing, and
// usesBrushSize then answers false for it too.
std::optional<RetouchKind> retouchKind(Tool tool) {
  switch (tool) {
    case Tool::clone:
      return RetouchKind::clone;
    case Tool::heal:
      return RetouchKind::heal;
    case Tool::spotHeal:
      return RetouchKind::spotHeal;
    case Tool::dodge:
      return RetouchKind::dodge;
    case Tool::burn:
      return RetouchKind::burn;
    case Tool::sponge:
      return RetouchKind::sponge;
    case Tool::blur:
      return RetouchKind::blur;
    case Tool::sharpen:
      return RetouchKind::sharpen;
    default:
      return std::nullopt;
  }
}

// The list is built on the first call and shared by reference afterwards. Its sections hold 8, 5,
// 4, 5 and 5 tools, 27 in all. No check ties it to the enum, so a new tool has to be added here by
// hand. The order is not the enum's: gradient and bucket stand with the brushes, and red eye
// stands with the healing tools although it has no retouch kind.
const std::vector<std::vector<Tool>>& toolGroups() {
  static const std::vector<std::vector<Tool>> groups{
      {Tool::move, Tool::marquee, Tool::ellipse, Tool::lasso, Tool::polygonLasso, Tool::magicWand,
       Tool::quickSelect, Tool::crop},
      {Tool::brush, Tool::eraser, Tool::smudge, Tool::gradient, Tool::bucket},
      {Tool::clone, Tool::heal, Tool::spotHeal, Tool::redEye},
      {Tool::dodge, Tool::burn, Tool::sponge, Tool::blur, Tool::sharpen},
      {Tool::text, Tool::shape, Tool::eyedropper, Tool::hand, Tool::zoom},
  };
  return groups;
}

}  // namespace lumatel
