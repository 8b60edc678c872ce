/*
 * Opens picture bytes as a pixel buffer with a resolution, sending PSD data to the PSD reader and
 * everything else to the platform decoder. Both routes end in one Outcome, a picture or the status
 * that explains its absence. decode() drops the status, while decodeOrThrow() turns it into the
 * error to show.
 */
#include "engine/io/ImageImport.h"

#include <cmath>
#include <new>

#include "engine/core/PixelLimits.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/ExportError.h"
#include "engine/io/PSDMergedPicture.h"
#include "platform/imageio/PictureDecoder.h"

namespace lumatel::ImageImport {
namespace {

// A default Outcome already means failure: no picture, and unreadable as the reason.
struct Outcome {
  std::optional<ImportedPicture> picture;
  imageio::DecodeStatus status = imageio::DecodeStatus::unreadable;
};

// The picture decoders of the system this program was first written for read a PSD file as
// its merged picture, and callers count on it; the image libraries here do not.
Outcome mergedPicture(std::span<const std::uint8_t> data) {
  try {
    return {PSDFile::readMergedPicture(data), imageio::DecodeStatus::decoded};
  } catch (const OmbrelFileError& error) {
    if (error.kind() == OmbrelFileError::Kind::tooLarge) {
      return {std::nullopt, imageio::DecodeStatus::tooLarge};
    }
  } catch (const LumatelError&) {
  } catch (const std::bad_alloc&) {
  }
  return {};
}

Outcome decodeInto(std::span<const std::uint8_t> data) {
  if (PSDFile::hasSignature(data)) return mergedPicture(data);
  std::optional<RGBABuffer> buffer;
  // Allocates once the decoder knows the size. Failures become null here, so no exception of these
  // two kinds passes through the decoder.
  const auto memory = [&buffer](int width, int height) -> std::uint8_t* {
    try {
      buffer.emplace(width, height);
    } catch (const PixelSizeError&) {
      return nullptr;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return buffer->data();
  };
  const imageio::DecodeResult result = imageio::decodePicture(data, maxSide, memory);
  if (result.status != imageio::DecodeStatus::decoded) return {std::nullopt, result.status};
  if (!buffer) return {};
  const double dpi = result.dpi.value_or(72);
  // Catches a recorded resolution that is zero, negative, infinite or NaN; a missing one became 72
  // above.
  return {ImportedPicture{std::move(*buffer), std::isfinite(dpi) && dpi > 0 ? dpi : 72},
          result.status};
}

}  // namespace

std::optional<ImportedPicture> decode(std::span<const std::uint8_t> data) {
  return decodeInto(data).picture;
}

ImportedPicture decodeOrThrow(std::span<const std::uint8_t> data) {
  Outcome outcome = decodeInto(data);
  if (outcome.picture) return std::move(*outcome.picture);
  if (outcome.status == imageio::DecodeStatus::tooLarge) throw ExportError::tooLarge();
  throw ExportError::cannotRead();
}

}  // namespace lumatel::ImageImport
