/*
 * Writes the effect settings as one flat JSON object and reads them back. The two functions list
 * the same keys by hand, so a new field has to be added to both, or it is lost on the way through
 * JSON.
 */
#include "engine/document/EffectsSpec.h"

namespace lumatel {

// Settings of an effect that is off are written too, so turning it on again after loading brings
// back its old values.
Json EffectsSpec::toJson() const {
  return Json{{"shadowOn", shadowOn},
              {"shadowColor", shadowColor.toJson()},
              {"shadowOpacity", jsonNumber(shadowOpacity)},
              {"shadowAngle", jsonNumber(shadowAngle)},
              {"shadowDistance", jsonNumber(shadowDistance)},
              {"shadowBlur", jsonNumber(shadowBlur)},
              {"strokeOn", strokeOn},
              {"strokeColor", strokeColor.toJson()},
              {"strokeWidth", jsonNumber(strokeWidth)},
              {"glowOn", glowOn},
              {"glowColor", glowColor.toJson()},
              {"glowOpacity", jsonNumber(glowOpacity)},
              {"glowSize", jsonNumber(glowSize)},
              {"overlayOn", overlayOn},
              {"overlayColor", overlayColor.toJson()},
              {"overlayOpacity", jsonNumber(overlayOpacity)}};
}

// Starts from the defaults and overwrites every field. Numbers are not clamped here; the drawing
// code limits what it needs, for instance by treating a non-finite shadow angle as 0.
EffectsSpec EffectsSpec::fromJson(const Json& json) {
  EffectsSpec spec;
  spec.shadowOn = strictGet<bool>(json, "shadowOn");
  spec.shadowColor = strictGet<RGBA>(json, "shadowColor");
  spec.shadowOpacity = strictGet<double>(json, "shadowOpacity");
  spec.shadowAngle = strictGet<double>(json, "shadowAngle");
  spec.shadowDistance = strictGet<double>(json, "shadowDistance");
  spec.shadowBlur = strictGet<double>(json, "shadowBlur");
  spec.strokeOn = strictGet<bool>(json, "strokeOn");
  spec.strokeColor = strictGet<RGBA>(json, "strokeColor");
  spec.strokeWidth = strictGet<double>(json, "strokeWidth");
  spec.glowOn = strictGet<bool>(json, "glowOn");
  spec.glowColor = strictGet<RGBA>(json, "glowColor");
  spec.glowOpacity = strictGet<double>(json, "glowOpacity");
  spec.glowSize = strictGet<double>(json, "glowSize");
  spec.overlayOn = strictGet<bool>(json, "overlayOn");
  spec.overlayColor = strictGet<RGBA>(json, "overlayColor");
  spec.overlayOpacity = strictGet<double>(json, "overlayOpacity");
  return spec;
}

}  // namespace lumatel
