/*
 * Converts the onion-skin settings to a JSON object and back under the same seven keys, so a key
 * renamed on one side only makes reading back saved settings throw.
 */
#include "engine/paint/OnionSkin.h"

namespace lumatel {

Json OnionSkin::toJson() const {
  Json json = Json::object();
  json["enabled"] = enabled;
  json["before"] = before;
  json["after"] = after;
  json["opacity"] = jsonNumber(opacity);
  json["tint"] = tint;
  json["beforeColor"] = beforeColor.toJson();
  json["afterColor"] = afterColor.toJson();
  return json;
}

OnionSkin OnionSkin::fromJson(const Json& json) {
  OnionSkin onion;
  // Every field is overwritten, so the struct's defaults never stand in for a missing key.
  onion.enabled = strictGet<bool>(json, "enabled");
  onion.before = strictGet<int>(json, "before");
  onion.after = strictGet<int>(json, "after");
  onion.opacity = strictGet<double>(json, "opacity");
  onion.tint = strictGet<bool>(json, "tint");
  onion.beforeColor = strictGet<OmbrelColor>(json, "beforeColor");
  onion.afterColor = strictGet<OmbrelColor>(json, "afterColor");
  return onion;
}

}  // namespace lumatel
