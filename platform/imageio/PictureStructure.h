// What the container of a picture file says before any pixel is decoded: whether every byte
// its first picture needs is there, its declared size and the resolution it records. Qt's readers
// hand back a partly decoded picture from some cut-short files; these checks refuse such files
// first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/imageio/ByteView.h"
#include "platform/imageio/PictureFormat.h"

namespace lumatel::imageio {

struct DeclaredSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

struct PictureStructure {
  bool complete = false;
  std::optional<double> dpi;  // horizontal resolution, when the file records one
  // The picture's size as its header gives it, when the walk got that far. A size over the
  // caller's ceiling is refused even from a file that is otherwise damaged.
  std::optional<DeclaredSize> size;
};

PictureStructure inspectJpeg(ByteView bytes);
PictureStructure inspectPng(ByteView bytes);
PictureStructure inspectGif(ByteView bytes);
PictureStructure inspectBmp(ByteView bytes);
PictureStructure inspectTiff(ByteView bytes);

// The check of the format (not HEIF, which libheif checks itself).
PictureStructure inspectPicture(PictureFormat format, std::span<const std::uint8_t> bytes);

// The horizontal resolution of the first directory of a TIFF stream (a TIFF file or the EXIF
// block of a JPEG or HEIF file); nothing when it records none or is unreadable.
std::optional<double> tiffResolution(ByteView tiff);

// A little-endian EXIF block (TIFF header and one directory) recording a resolution.
std::vector<std::uint8_t> resolutionExif(double dpiX, double dpiY);

// A resolution stored in dots per metre or per centimetre, in dots per inch. Writers store an
// integer dpi as the nearest whole count per unit; when the count is exactly what the nearest
// integer dpi becomes, that integer is the resolution (5669 dots per metre is 144 dpi).
double dpiFromMetric(double dotsPerUnit, double unitsPerInch);
inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kCentimetresPerInch = 2.54;

}  // namespace lumatel::imageio
