/*
 * Reports a picture file's type identifier and its declared pixel size without decoding any
 * pixels. Both queries start from the format detected in the first bytes. The type follows from
 * that format, with a further brand check for HEIF; the size comes from libheif for HEIF and from
 * the structure walk for the others. An empty DeclaredSize stands for a size that could not be
 * read.
 */
#include "platform/imageio/PictureSniffer.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/imageio/PictureEncoder.h"
#include "platform/imageio/PictureFormat.h"

namespace lumatel::imageio {
namespace {

// No picture format stores a side beyond this (PNG's own ceiling; the others stop lower).
constexpr std::int64_t kLargestSide = 0x7FFFFFFF;

bool possible(const DeclaredSize& size) {
  return size.width > 0 && size.height > 0 && size.width <= kLargestSide &&
         size.height <= kLargestSide;
}

// The major brand of the ftyp box at the start is one that names HEVC-coded pictures.
bool isHeicBrand(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return false;
  // The brand is four bytes with no terminating zero, so it is compared by length and not as a C
  // string.
  const char* brand = reinterpret_cast<const char*>(bytes.data() + 8);
  for (const char* heic : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"}) {
    if (std::memcmp(brand, heic, 4) == 0) return true;
  }
  return false;
}

DeclaredSize heifSize(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                            heif_context_free);
  if (!context) return {};
  // libheif keeps referring to the caller's bytes here, so they must outlive the context, which
  // ends with this function.
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
          .code != heif_error_Ok) {
    return {};
  }
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) return {};
  const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
      raw, heif_image_handle_release);
  return {heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
}

}  // namespace

std::optional<std::string_view> typeIdentifier(std::span<const std::uint8_t> bytes) {
  const std::optional<PictureFormat> format = detectPictureFormat(bytes);
  if (!format) return std::nullopt;
  switch (*format) {
    case PictureFormat::jpeg:
      return kJpegType;
    case PictureFormat::png:
      return kPngType;
    case PictureFormat::tiff:
      return kTiffType;
    case PictureFormat::heif:
      // A HEIF file with another major brand, such as AVIF, gets no identifier, just like GIF and
      // BMP.
      if (isHeicBrand(bytes)) return kHeicType;
      break;
    case PictureFormat::gif:
    case PictureFormat::bmp:
      break;
  }
  return std::nullopt;
}

DeclaredSize pixelSize(std::span<const std::uint8_t> bytes) {
  const std::optional<PictureFormat> format = detectPictureFormat(bytes);
  if (!format) return {};
  const DeclaredSize size = *format == PictureFormat::heif
                                ? heifSize(bytes)
                                : inspectPicture(*format, bytes).size.value_or(DeclaredSize{});
  // One bad side discards both: a JPEG frame declaring 600 × 0 yields an empty size, not a width
  // alone.
  return possible(size) ? size : DeclaredSize{};
}

}  // namespace lumatel::imageio
