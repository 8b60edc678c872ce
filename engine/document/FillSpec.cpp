/*
 * Converts fill settings to JSON and back under matching keys, which must stay the same in both
 * functions.
 */
#include "engine/document/FillSpec.h"

namespace lumatel {

// Every field is written whatever the kind, so a solid fill keeps its gradient and pattern
// settings.
Json FillSpec::toJson() const {
  return Json{{"kind", encodeJson(kind)},       {"color1", color1.toJson()},
              {"color2", color2.toJson()},      {"angle", jsonNumber(angle)},
              {"centerX", jsonNumber(centerX)}, {"centerY", jsonNumber(centerY)},
              {"radius", jsonNumber(radius)},   {"pattern", encodeJson(pattern)},
              {"scale", jsonNumber(scale)},     {"reverse", reverse}};
}

FillSpec FillSpec::fromJson(const Json& json) {
  // The kind is read first because FillSpec has no default constructor.
  FillSpec spec(strictGet<FillKind>(json, "kind"));
  spec.color1 = strictGet<RGBA>(json, "color1");
  spec.color2 = strictGet<RGBA>(json, "color2");
  spec.angle = strictGet<double>(json, "angle");
  spec.centerX = strictGet<double>(json, "centerX");
  spec.centerY = strictGet<double>(json, "centerY");
  spec.radius = strictGet<double>(json, "radius");
  spec.pattern = strictGet<PatternKind>(json, "pattern");
  spec.scale = strictGet<double>(json, "scale");
  spec.reverse = strictGet<bool>(json, "reverse");
  return spec;
}

}  // namespace lumatel
