/*
 * Sends a picture's bytes to the structure check of its format and turns metric resolutions into
 * dots per inch.
 */
#include "platform/imageio/PictureStructure.h"

#include <cmath>

namespace lumatel::imageio {

PictureStructure inspectPicture(PictureFormat format, std::span<const std::uint8_t> bytes) {
  const ByteView view(bytes, false);
  switch (format) {
    case PictureFormat::jpeg:
      return inspectJpeg(view);
    case PictureFormat::png:
      return inspectPng(view);
    case PictureFormat::gif:
      return inspectGif(view);
    case PictureFormat::bmp:
      return inspectBmp(view);
    case PictureFormat::tiff:
      return inspectTiff(view);
    case PictureFormat::heif:
      // HEIF has no walk here: it gets the default result, not complete and without size.
      break;
  }
  return {};
}

double dpiFromMetric(double dotsPerUnit, double unitsPerInch) {
  const double dpi = dotsPerUnit * unitsPerInch;
  const double whole = std::round(dpi);
  // 3000 per metre gives 76.2, but 76 converts back to 2992, so 76.2 stays.
  if (whole > 0 && std::round(whole / unitsPerInch) == dotsPerUnit) return whole;
  return dpi;
}

}  // namespace lumatel::imageio
