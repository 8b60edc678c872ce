/*
 * Maps each export format to a label and a file extension through switches without a default, so a
 * compiler that warns about unhandled cases points out a format added to the enum alone.
 */
#include "engine/io/ExportFormat.h"

namespace lumatel {

std::string_view displayName(ExportFormat format) {
  switch (format) {
    case ExportFormat::png:
      return "PNG (keeps transparency)";
    case ExportFormat::jpeg:
      return "JPEG (photos, smallest)";
    case ExportFormat::tiff:
      return "TIFF (print, lossless)";
    case ExportFormat::psdLayered:
      return "Photoshop PSD (layers kept)";
    case ExportFormat::psdFlat:
      return "Photoshop PSD (flattened)";
  }
  // Reached only by a value outside the enum's named cases.
  return "";
}

std::string_view fileExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::png:
      return "png";
    case ExportFormat::jpeg:
      return "jpg";
    case ExportFormat::tiff:
      return "tiff";
    case ExportFormat::psdLayered:
    case ExportFormat::psdFlat:
      return "psd";
  }
  return "";
}

}  // namespace lumatel
