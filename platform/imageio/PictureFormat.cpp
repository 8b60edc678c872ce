/*
 * Tells picture formats apart by comparing the opening bytes with fixed signatures, and asks
 * libheif only when none of them fits. Each signature test checks the length first, so empty or
 * short data falls through to nothing.
 */
#include "platform/imageio/PictureFormat.h"

#include <libheif/heif.h>

#include <algorithm>

namespace lumatel::imageio {
namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

std::optional<PictureFormat> detectPictureFormat(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return PictureFormat::jpeg;
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::png;
  if (startsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
      startsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'})) {
    return PictureFormat::gif;
  }
  if (startsWith(bytes, {'B', 'M'})) return PictureFormat::bmp;
  // Classic TIFF (42) and BigTIFF (43), in either byte order.
  if (startsWith(bytes, {'I', 'I', 42, 0}) || startsWith(bytes, {'M', 'M', 0, 42}) ||
      startsWith(bytes, {'I', 'I', 43, 0}) || startsWith(bytes, {'M', 'M', 0, 43})) {
    return PictureFormat::tiff;
  }
  // The brand check needs only the ftyp box at the start.
  const int probe = static_cast<int>(std::min<std::size_t>(bytes.size(), 4096));
  // Twelve bytes hold the box size, the ftyp tag and the major brand, four bytes each. Only a
  // definite yes counts: a file libheif calls maybe supported is left undetected.
  if (probe >= 12 && heif_check_filetype(bytes.data(), probe) == heif_filetype_yes_supported) {
    return PictureFormat::heif;
  }
  return std::nullopt;
}

}  // namespace lumatel::imageio
