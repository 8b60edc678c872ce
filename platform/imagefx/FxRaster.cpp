/*
 * Ties each raster to its pixel memory: the deleter carries the acquired capacity, so the block
 * goes back with the size it came with.
 */
#include "platform/imagefx/FxRaster.h"

#include <algorithm>

#include "platform/imagefx/RasterMemory.h"

namespace lumatel {

void FxRaster::Release::operator()(std::uint8_t* bytes) const noexcept {
  if (capacity > 0) fx::releaseRasterMemory(bytes, capacity);
}

FxRaster::FxRaster(FxFormat format, int width, int height)
    : format_(format), width_(std::max(width, 0)), height_(std::max(height, 0)) {
  std::size_t capacity = 0;
  std::uint8_t* memory = fx::acquireRasterMemory(byteCount(), capacity);
  data_ = std::unique_ptr<std::uint8_t[], Release>(memory, Release{capacity});
}

FxRaster FxRaster::over(FxFormat format, std::uint8_t* pixels, int width, int height) {
  FxRaster raster(format, 0, 0);
  raster.width_ = std::max(width, 0);
  raster.height_ = std::max(height, 0);
  // Replacing data_ first frees the empty raster's block through its old deleter, then installs
  // one that leaves the caller's memory alone.
  raster.data_ = std::unique_ptr<std::uint8_t[], Release>(pixels, Release{0});
  return raster;
}

}  // namespace lumatel
