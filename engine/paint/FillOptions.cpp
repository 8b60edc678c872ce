/*
 * Writes the fill settings to a JSON object and reads them back under the same keys; values pass
 * through unlimited, since floodFillRegion() applies the limits when it uses them.
 */
#include "engine/paint/FillOptions.h"

namespace lumatel {

Json FillOptions::toJson() const {
  Json json = Json::object();
  json["tolerance"] = tolerance;
  json["contiguous"] = contiguous;
  json["sampleAllLayers"] = sampleAllLayers;
  json["expand"] = expand;
  return json;
}

FillOptions FillOptions::fromJson(const Json& json) {
  FillOptions options;
  options.tolerance = strictGet<std::int64_t>(json, "tolerance");
  options.contiguous = strictGet<bool>(json, "contiguous");
  options.sampleAllLayers = strictGet<bool>(json, "sampleAllLayers");
  options.expand = strictGet<std::int64_t>(json, "expand");
  return options;
}

}  // namespace lumatel
