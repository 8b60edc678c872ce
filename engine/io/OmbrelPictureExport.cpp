// Exporting the sibling document as a picture or a PSD file.
#include "engine/core/ByteConversion.h"
#include "engine/io/ExportError.h"
#include "engine/io/ImageExport.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/io/OmbrelPictures.h"

namespace lumatel::ImageExport {

std::vector<std::uint8_t> data(const OmbrelDocument& document, ExportFormat format,
                               double jpegQuality, const OmbrelColor& jpegBackground) {
  // Both PSD forms return before the canvas is flattened below, since the PSD writer flattens the
  // document itself when it reaches the merged picture.
  if (format == ExportFormat::psdFlat || format == ExportFormat::psdLayered) {
    return PSDFile::write(document, format == ExportFormat::psdLayered);
  }
  const auto cannotEncode = [&] {
    return ExportError::cannotEncode(std::string(displayName(format)));
  };
  const RGBABuffer flat = document.flattened();
  ImageProperties properties;
  properties.dpiWidth = document.dpi();
  properties.dpiHeight = document.dpi();
  std::optional<Image> image;
  std::string_view type;
  switch (format) {
    case ExportFormat::jpeg: {
      // JPEG stores no transparency, so the picture is laid over this colour, whose alpha is fixed
      // at 1 whatever the caller's colour carries.
      const OmbrelColor background(clampUnit(jpegBackground.r), clampUnit(jpegBackground.g),
                                   clampUnit(jpegBackground.b), 1);
      image = onBackground(flat, background);
      properties.lossyCompressionQuality = clampedQuality(jpegQuality);
      type = imageio::kJpegType;
      break;
    }
    case ExportFormat::tiff:
      image = flat.makeCGImage();
      properties.tiffCompression = 5;  // LZW
      type = imageio::kTiffType;
      break;
    // PNG has no case of its own and lands here, as would a format added later without a case.
    default:
      image = flat.makeCGImage();
      type = imageio::kPngType;
      break;
  }
  // A failure to make the image and a failure to encode it end in the same error.
  if (!image) throw cannotEncode();
  std::optional<std::vector<std::uint8_t>> bytes = encode(*image, type, properties);
  if (!bytes) throw cannotEncode();
  // The move is needed because bytes is an optional: returning *bytes alone would copy the whole
  // encoded file.
  return std::move(*bytes);
}

}  // namespace lumatel::ImageExport
