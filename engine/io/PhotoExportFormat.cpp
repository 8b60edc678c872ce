/*
 * Maps each export format to its names, its encoder type and what it can hold, keeping no state.
 * The switches have no default case, so a compiler that warns about unhandled cases can point out
 * a newly added format; the empty returns after them are reached only by a value outside the enum.
 */
#include "engine/io/PhotoExportFormat.h"

#include "engine/core/PixelLimits.h"
#include "platform/imageio/PictureEncoder.h"

namespace lumatel {

std::string_view displayName(PhotoExportFormat format) {
  switch (format) {
    case PhotoExportFormat::jpeg:
      return "JPEG";
    case PhotoExportFormat::png:
      return "PNG";
    case PhotoExportFormat::tiff:
      return "TIFF";
    case PhotoExportFormat::heic:
      return "HEIC";
  }
  return "";
}

std::string_view fileExtension(PhotoExportFormat format) {
  // Only JPEG's extension differs from its stored name, "jpeg".
  return format == PhotoExportFormat::jpeg ? "jpg" : rawValue(format);
}

std::string_view uti(PhotoExportFormat format) {
  switch (format) {
    case PhotoExportFormat::jpeg:
      return imageio::kJpegType;
    case PhotoExportFormat::png:
      return imageio::kPngType;
    case PhotoExportFormat::tiff:
      return imageio::kTiffType;
    case PhotoExportFormat::heic:
      return imageio::kHeicType;
  }
  return "";
}

bool hasQuality(PhotoExportFormat format) {
  return format == PhotoExportFormat::jpeg || format == PhotoExportFormat::heic;
}

// A format added to the enum counts as keeping transparency unless it is excluded here.
bool keepsTransparency(PhotoExportFormat format) { return format != PhotoExportFormat::jpeg; }

std::int64_t maxSide(PhotoExportFormat format) {
  constexpr std::int64_t kJpegLibrarySide = 65'500;
  return format == PhotoExportFormat::jpeg ? kJpegLibrarySide : kMaxPixelSide;
}

}  // namespace lumatel
