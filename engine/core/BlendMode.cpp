/*
 * Maps blend modes to their menu names and PSD keys through a table indexed by the mode's value,
 * and maps keys back by searching it.
 */
#include "engine/core/BlendMode.h"

namespace lumatel {
namespace {

struct BlendModeNames {
  std::string_view display;
  std::string_view psd;
};

// Keys are four characters long, with shorter ones padded by a trailing space that counts in the
// comparison: "mul " finds Multiply, "mul" does not.
constexpr std::array<BlendModeNames, 19> kNames{{
    {"Normal", "norm"},
    {"Multiply", "mul "},
    {"Screen", "scrn"},
    {"Overlay", "over"},
    {"Darken", "dark"},
    {"Lighten", "lite"},
    {"Color Dodge", "div "},
    {"Color Burn", "idiv"},
    {"Hard Light", "hLit"},
    {"Soft Light", "sLit"},
    {"Difference", "diff"},
    {"Exclusion", "smud"},
    {"Add (Linear Dodge)", "lddg"},
    {"Subtract", "fsub"},
    {"Linear Burn", "lbrn"},
    {"Hue", "hue "},
    {"Saturation", "sat "},
    {"Color", "colr"},
    {"Luminosity", "lum "},
}};

}  // namespace

std::string_view displayName(BlendMode mode) {
  return kNames[static_cast<std::size_t>(mode)].display;
}

std::string_view psdKey(BlendMode mode) { return kNames[static_cast<std::size_t>(mode)].psd; }

// Compares the key with each mode's own; an unknown or empty key falls through to normal, so the
// caller cannot tell it from "norm".
BlendMode blendModeFromPSD(std::string_view key) {
  for (BlendMode mode : allCases<BlendMode>()) {
    if (psdKey(mode) == key) return mode;
  }
  return BlendMode::normal;
}

}  // namespace lumatel
