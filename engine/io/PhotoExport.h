// Exporting a layered document as one flat picture file (JPEG, PNG, TIFF or HEIC) at a scale,
// with a quality for the lossy formats and a background for the one without transparency.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/io/PhotoExportOptions.h"

namespace lumatel::PhotoExport {

struct OutputSize {
  int width = 1;
  int height = 1;

  friend bool operator==(const OutputSize&, const OutputSize&) = default;
};

// The scale held to 0.01...4.0 (below 0.01 or not a number: 0.01) as used for the output size.
double usedScale(double scale);

// The pixel size data() produces: each canvas side times the scale, rounded half away from
// zero, at least 1.
OutputSize outputSize(const LumatelDocument& document, const PhotoExportOptions& options);

// The file's bytes. The composite is laid over the background's colour for JPEG, resampled at
// high quality only when the size differs from the canvas, and written recording the
// document's resolution (whatever the scale), the lossy quality clamped, TIFF with LZW.
// Throws ExportError::cannotEncode with the format's display name when the picture cannot be
// written: an output beyond the engine's pixel limits or the format's longest side is refused
// before anything is flattened or allocated. The document's layers, history, selection and
// dirty tiles do not change.
std::vector<std::uint8_t> data(const LumatelDocument& document, const PhotoExportOptions& options);

}  // namespace lumatel::PhotoExport
