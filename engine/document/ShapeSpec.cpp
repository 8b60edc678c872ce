/*
 * Writes a shape's settings to a JSON object and reads them back under the same thirteen keys.
 */
#include "engine/document/ShapeSpec.h"

namespace lumatel {

// Keys and value kinds must match fromJson, so a new field has to be added in both places, whereas
// the defaulted comparison picks it up by itself.
Json ShapeSpec::toJson() const {
  return Json{{"kind", encodeJson(kind)},
              {"x", jsonNumber(x)},
              {"y", jsonNumber(y)},
              {"w", jsonNumber(w)},
              {"h", jsonNumber(h)},
              {"cornerRadius", jsonNumber(cornerRadius)},
              {"sides", sides},
              {"fillEnabled", fillEnabled},
              {"fillColor", fillColor.toJson()},
              {"strokeEnabled", strokeEnabled},
              {"strokeColor", strokeColor.toJson()},
              {"strokeWidth", jsonNumber(strokeWidth)},
              {"rotation", jsonNumber(rotation)}};
}

// The kind has no default and the constructor demands it, so it is read first. The other fields
// start at their defaults and are then overwritten one by one, with no fallback passed for any
// key.
ShapeSpec ShapeSpec::fromJson(const Json& json) {
  ShapeSpec spec(strictGet<ShapeKind>(json, "kind"));
  spec.x = strictGet<double>(json, "x");
  spec.y = strictGet<double>(json, "y");
  spec.w = strictGet<double>(json, "w");
  spec.h = strictGet<double>(json, "h");
  spec.cornerRadius = strictGet<double>(json, "cornerRadius");
  spec.sides = strictGet<int>(json, "sides");
  spec.fillEnabled = strictGet<bool>(json, "fillEnabled");
  spec.fillColor = strictGet<RGBA>(json, "fillColor");
  spec.strokeEnabled = strictGet<bool>(json, "strokeEnabled");
  spec.strokeColor = strictGet<RGBA>(json, "strokeColor");
  spec.strokeWidth = strictGet<double>(json, "strokeWidth");
  spec.rotation = strictGet<double>(json, "rotation");
  return spec;
}

}  // namespace lumatel
