// The 27 editing tools: identifiers (their stored form), names, palette symbols, one-key
// shortcuts, status-line hints, palette sections and what each tool paints with.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/tools/RetouchSettings.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class Tool {
  move,
  marquee,
  ellipse,
  lasso,
  polygonLasso,
  magicWand,
  quickSelect,
  crop,
  brush,
  eraser,
  smudge,
  clone,
  heal,
  spotHeal,
  redEye,
  dodge,
  burn,
  sponge,
  blur,
  sharpen,
  gradient,
  bucket,
  text,
  shape,
  eyedropper,
  hand,
  zoom,
};

template <>
struct EnumNames<Tool> {
  static constexpr std::array<std::string_view, 27> names{
      "move",   "marquee", "ellipse", "lasso",      "polygonLasso", "magicWand", "quickSelect",
      "crop",   "brush",   "eraser",  "smudge",     "clone",        "heal",      "spotHeal",
      "redEye", "dodge",   "burn",    "sponge",     "blur",         "sharpen",   "gradient",
      "bucket", "text",    "shape",   "eyedropper", "hand",         "zoom"};
};

// Shown in tooltips and menus ("Rectangle Select").
std::string_view toolName(Tool tool);
// The symbol drawn on the tool's palette button.
std::string_view toolSymbol(Tool tool);
// The one-character shortcut: a lower-case letter, a space for the hand tool.
std::string_view toolKey(Tool tool);
// The hint the status line shows when the tool becomes current.
std::string_view toolTip(Tool tool);

// The brush, the eraser and smudge: they paint through the brush engine with their own brush.
bool isPaintBrush(Tool tool);
// The canvas shows the tool's size as a ring under the pointer.
bool usesBrushSize(Tool tool);
// The retouch brush the tool drives; nothing for every other tool (red eye included).
std::optional<RetouchKind> retouchKind(Tool tool);

// The five sections of the tool palette, each in button order; every tool stands in one.
const std::vector<std::vector<Tool>>& toolGroups();

}  // namespace lumatel
