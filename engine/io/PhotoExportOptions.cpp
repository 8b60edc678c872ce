/*
 * Converts the export options to and from JSON under the same four keys, storing quality and scale
 * as given, without clamping them.
 */
#include "engine/io/PhotoExportOptions.h"

namespace lumatel {

Json PhotoExportOptions::toJson() const {
  return Json{{"format", encodeJson(format)},
              {"quality", jsonNumber(quality)},
              {"scale", jsonNumber(scale)},
              {"background", background.toJson()}};
}

PhotoExportOptions PhotoExportOptions::fromJson(const Json& json) {
  // The format is read first because the options cannot be constructed without one.
  PhotoExportOptions options(strictGet<PhotoExportFormat>(json, "format"));
  options.quality = strictGet<double>(json, "quality");
  options.scale = strictGet<double>(json, "scale");
  options.background = strictGet<RGBA>(json, "background");
  return options;
}

}  // namespace lumatel
