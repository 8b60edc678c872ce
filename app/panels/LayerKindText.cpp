/*
 * Puts the description together from the kind word, the blend mode and the opacity. Each later
 * part brings its own separator, so one that is left out leaves no gap.
 */
#include "app/panels/LayerKindText.h"

#include <cmath>

namespace lumatel {
namespace {

constexpr const char* kSeparator = " \u00B7 ";

std::string kindWord(const LumatelLayer& layer) {
  switch (layer.kind) {
    case LumatelLayerKind::pixel:
      return "Pixels";
    case LumatelLayerKind::adjustment:
      // The settings are optional; an adjustment layer without them gets the general word.
      return layer.adjustment ? std::string(displayName(layer.adjustment->type)) : "Adjustment";
    case LumatelLayerKind::fill:
      return "Fill";
    case LumatelLayerKind::text:
      return "Text";
    case LumatelLayerKind::shape:
      return "Shape";
    case LumatelLayerKind::group:
      return "Group (" + std::to_string(layer.children.size()) + ")";
  }
  // Reached only by a value outside the enumerators, which leaves the word empty.
  return {};
}

}  // namespace

std::int64_t wholePercent(double fraction) {
  const double percent = fraction * 100;
  // NaN and values beyond any integer read as 0 rather than overflowing the conversion.
  if (!std::isfinite(percent) || std::fabs(percent) > 1e15) return 0;
  return std::llround(percent);
}

std::string kindText(const LumatelLayer& layer) {
  std::string text = kindWord(layer);
  if (layer.blendMode != BlendMode::normal) {
    text += kSeparator;
    text += displayName(layer.blendMode);
  }
  // An opacity of 0.5 adds "50%"; 0.9995 counts as full and adds nothing.
  if (layer.opacity < 0.999) {
    text += kSeparator;
    text += std::to_string(wholePercent(layer.opacity)) + "%";
  }
  return text;
}

}  // namespace lumatel
