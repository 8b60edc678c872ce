// A canvas-sized block of coverage bytes (0 not covered ... 255 fully covered), row-major with
// row 0 at the top: the pixels of selections and of the masks that make them. A mask has
// identity: it is moved, never copied implicitly (copy() makes a new one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/IRect.h"

namespace lumatel {

// Rows per task of the row-parallel loops over masks; fixed, so that no result depends on the
// thread count.
inline constexpr int kMaskRowsPerBand = 64;

class CoverageMask {
 public:
  // width x height zero bytes; a side may be 0. Throws PixelSizeError for a negative size or
  // one beyond the engine's pixel limits.
  CoverageMask(std::int64_t width, std::int64_t height);
  // Bytes left as the allocator gave them, for writers that set every byte.
  struct Uninitialized {};
  CoverageMask(std::int64_t width, std::int64_t height, Uninitialized);
  CoverageMask(CoverageMask&& other) noexcept;
  CoverageMask& operator=(CoverageMask&& other) noexcept;
  CoverageMask(const CoverageMask&) = delete;
  CoverageMask& operator=(const CoverageMask&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t size() const { return static_cast<std::size_t>(width_) * height_; }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::uint8_t* row(int y) { return data_.get() + static_cast<std::size_t>(y) * width_; }
  const std::uint8_t* row(int y) const {
    return data_.get() + static_cast<std::size_t>(y) * width_;
  }

  CoverageMask copy() const;
  // The same bytes on a canvas of another size, anchored at the top-left corner: cut where
  // the new canvas is smaller, 0 where it is larger.
  CoverageMask resized(std::int64_t width, std::int64_t height) const;
  // The smallest rectangle holding every non-zero byte; (0, 0, 0, 0) when there is none.
  IRect bounds() const;

 private:
  int width_;
  int height_;
  struct Release {
    void operator()(std::uint8_t* bytes) const noexcept;
  };
  std::unique_ptr<std::uint8_t[], Release> data_;
};

}  // namespace lumatel
