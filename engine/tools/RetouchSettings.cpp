/*
 * Builds a brush's first settings by changing only the fields where its kind departs from the
 * struct's defaults, and carries settings to JSON and back under the same seven keys.
 */
#include "engine/tools/RetouchSettings.h"

namespace lumatel {

RetouchSettings RetouchSettings::starting(RetouchKind kind) {
  RetouchSettings settings(kind);
  switch (kind) {
    case RetouchKind::clone:
    case RetouchKind::heal:
      settings.hardness = 0.6;
      break;
    case RetouchKind::spotHeal:
      // Spacing keeps its default, so these dabs start 30 x 0.15 = 4.5 pixels apart.
      settings.size = 30;
      break;
    case RetouchKind::dodge:
    case RetouchKind::burn:
      settings.strength = 0.35;
      break;
    case RetouchKind::sponge:
      break;
    case RetouchKind::blur:
    case RetouchKind::sharpen:
      settings.size = 50;
      break;
  }
  return settings;
}

Json RetouchSettings::toJson() const {
  return Json{{"kind", encodeJson(kind)},         {"size", jsonNumber(size)},
              {"hardness", jsonNumber(hardness)}, {"strength", jsonNumber(strength)},
              {"range", encodeJson(range)},       {"saturate", saturate},
              {"spacing", jsonNumber(spacing)}};
}

RetouchSettings RetouchSettings::fromJson(const Json& json) {
  // The kind is read first because the constructor needs it. The numbers are kept as read;
  // RetouchStroke bounds them when a stroke is made.
  RetouchSettings settings(strictGet<RetouchKind>(json, "kind"));
  settings.size = strictGet<double>(json, "size");
  settings.hardness = strictGet<double>(json, "hardness");
  settings.strength = strictGet<double>(json, "strength");
  settings.range = strictGet<ToneRange>(json, "range");
  settings.saturate = strictGet<bool>(json, "saturate");
  settings.spacing = strictGet<double>(json, "spacing");
  return settings;
}

}  // namespace lumatel
