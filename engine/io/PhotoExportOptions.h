// What a picture export is asked for: the format, the lossy quality, the scale and the colour
// laid under formats without transparency. The export sheet edits one of these.
#pragma once

#include "engine/core/RGBA.h"
#include "engine/io/PhotoExportFormat.h"
#include "platform/foundation/Json.h"

namespace lumatel {

struct PhotoExportOptions {
  PhotoExportFormat format;
  // Used only when the format has a quality; clamped to 0.05...1.0 when used.
  double quality = 0.9;
  // Of the canvas size; clamped to 0.01...4.0 when used.
  double scale = 1.0;
  // Laid under the picture when the format has no transparency; its alpha is not used.
  RGBA background = RGBA::white;

  explicit PhotoExportOptions(PhotoExportFormat exportFormat) : format(exportFormat) {}

  // The keys "format", "quality", "scale" and "background". Throws JsonEncodeError for a
  // number that is not finite.
  Json toJson() const;
  // Strict: every key must be there with its type, and the format one of the four.
  static PhotoExportOptions fromJson(const Json& json);

  friend bool operator==(const PhotoExportOptions&, const PhotoExportOptions&) = default;
};

}  // namespace lumatel
