/*
 * Describes rows of one-channel pixels and checks that the stated layout fits the bytes given.
 * withBytes goes through the byte-holding constructor, which delegates to the one without bytes,
 * so the checks run in one chain. The bytes are attached only after them.
 */
#include "platform/vision/PixelBuffer.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace lumatel {

std::size_t bytesPerPixel(PixelBufferFormat format) {
  switch (format) {
    case PixelBufferFormat::oneComponent8:
      return 1;
    case PixelBufferFormat::oneComponent16Half:
      return 2;
    case PixelBufferFormat::oneComponent32Float:
      return 4;
    case PixelBufferFormat::other:
      break;
  }
  return 0;
}

PixelBuffer::PixelBuffer(int width, int height, std::size_t bytesPerRow, PixelBufferFormat format)
    : width_(width), height_(height), bytesPerRow_(bytesPerRow), format_(format) {
  if (width < 0 || height < 0) throw std::invalid_argument("pixel buffer: a negative side");
}

PixelBuffer::PixelBuffer(int width, int height, std::size_t bytesPerRow, PixelBufferFormat format,
                         std::shared_ptr<const std::uint8_t> bytes, std::size_t byteCount)
    : PixelBuffer(width, height, bytesPerRow, format) {
  // `other` counts 0 bytes per pixel, so any row length passes here.
  if (bytesPerRow < static_cast<std::size_t>(width) * bytesPerPixel(format)) {
    throw std::invalid_argument("pixel buffer: rows of " + std::to_string(bytesPerRow) +
                                " bytes cannot hold " + std::to_string(width) + " pixels");
  }
  // Division avoids overflow in height x bytesPerRow: 1000 bytes at 300 a row hold 3 whole rows,
  // so height 4 throws.
  if (bytesPerRow != 0 && byteCount / bytesPerRow < static_cast<std::size_t>(height)) {
    throw std::invalid_argument("pixel buffer: " + std::to_string(byteCount) +
                                " bytes cannot hold " + std::to_string(height) + " rows");
  }
  bytes_ = std::move(bytes);
}

PixelBuffer PixelBuffer::withBytes(int width, int height, std::size_t bytesPerRow,
                                   PixelBufferFormat format, std::vector<std::uint8_t> bytes) {
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // Read before `owned` moves into the aliasing pointer, which points at the first byte but keeps
  // the whole vector alive.
  const std::size_t count = owned->size();
  const std::uint8_t* first = owned->data();
  return PixelBuffer(width, height, bytesPerRow, format,
                     std::shared_ptr<const std::uint8_t>(std::move(owned), first), count);
}

}  // namespace lumatel
