// The pixel formats of the image-effects layer and the raster that holds one picture's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumatel {

// rgba8: four bytes R, G, B, A with colour premultiplied by alpha; gray8: one byte (masks).
enum class FxFormat : std::uint8_t { rgba8, gray8 };

constexpr int channelCount(FxFormat format) { return format == FxFormat::rgba8 ? 4 : 1; }

// Pixels of one format: width x height, rows top first, no padding.
class FxRaster {
 public:
  // Uninitialised pixels; a kernel writes every byte. Sizes below 0 count as 0.
  FxRaster(FxFormat format, int width, int height);
  // A raster over the caller's memory (rows without padding), which must outlive it: the
  // destination of a render that a kernel writes directly.
  static FxRaster over(FxFormat format, std::uint8_t* pixels, int width, int height);

  FxFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channelCount(format_); }
  std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * channels(); }
  std::size_t byteCount() const { return rowBytes() * static_cast<std::size_t>(height_); }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::uint8_t* row(int y) { return data_.get() + static_cast<std::size_t>(y) * rowBytes(); }
  const std::uint8_t* row(int y) const {
    return data_.get() + static_cast<std::size_t>(y) * rowBytes();
  }

 private:
  struct Release {
    std::size_t capacity;  // 0 for the caller's memory, which is not ours to release
    void operator()(std::uint8_t* bytes) const noexcept;
  };
  FxFormat format_;
  int width_;
  int height_;
  std::unique_ptr<std::uint8_t[], Release> data_;
};

}  // namespace lumatel
