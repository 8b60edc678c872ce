/*
 * Looks up the menu name and the icon name of an adjustment kind in one constant table, using the
 * enumerator's value as the index.
 */
#include "engine/core/AdjustmentType.h"

namespace lumatel {
namespace {

struct AdjustmentTypeNames {
  std::string_view display;
  std::string_view symbol;
};

// Rows follow the enumerator order: hueSaturation has the value 2 and so reads the third row. A
// kind inserted in the enum needs its row at the same place, or later kinds show their neighbour's
// names.
constexpr std::array<AdjustmentTypeNames, 13> kNames{{
    {"Levels", "chart.bar.fill"},
    {"Curves", "point.topleft.down.curvedto.point.bottomright.up"},
    {"Hue/Saturation", "paintpalette.fill"},
    {"Color Balance", "circle.lefthalf.filled"},
    {"Vibrance", "sparkles"},
    {"Black & White", "circle.righthalf.filled"},
    {"Photo Filter", "camera.filters"},
    {"Gradient Map", "rectangle.lefthalf.inset.filled"},
    {"Posterize", "square.stack.3d.down.forward.fill"},
    {"Threshold", "square.split.diagonal.2x2.fill"},
    {"Brightness/Contrast", "sun.max.fill"},
    {"Exposure", "plusminus.circle.fill"},
    {"Invert", "arrow.left.arrow.right.circle.fill"},
}};

}  // namespace

std::string_view displayName(AdjustmentType type) {
  return kNames[static_cast<std::size_t>(type)].display;
}

std::string_view symbol(AdjustmentType type) {
  return kNames[static_cast<std::size_t>(type)].symbol;
}

}  // namespace lumatel
