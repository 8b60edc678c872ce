/*
 * Allocates, copies and resizes blocks of coverage bytes and finds the rectangle they occupy. The
 * zeroing constructor delegates to the uninitialized one, which checks the size and allocates;
 * copy() uses the latter since it overwrites every byte, while resized() needs the zeros for its
 * padding. bounds() scans bands of rows in parallel, then merges their results.
 */
#include "engine/paint/CoverageMask.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/PixelLimits.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// Index of the first non-zero byte of a row, or `count` when there is none. Whole words are
// skipped at a time, since most rows of a selection are empty.
int firstNonZero(const std::uint8_t* row, int count) {
  // With 20 bytes and the first non-zero at 13, the word at 0 is skipped, the word at 8 stops the
  // loop and single steps reach 13.
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, row + x, 8);
    if (word != 0) break;
  }
  while (x < count && row[x] == 0) ++x;
  return x;
}

// Index of the last non-zero byte, or -1 when there is none; x stays one past the bytes still to
// be tested, so words are read from x - 8.
int lastNonZero(const std::uint8_t* row, int count) {
  int x = count;
  for (; x >= 8; x -= 8) {
    std::uint64_t word;
    std::memcpy(&word, row + x - 8, 8);
    if (word != 0) break;
  }
  while (x > 0 && row[x - 1] == 0) --x;
  return x - 1;
}

}  // namespace

CoverageMask::CoverageMask(std::int64_t width, std::int64_t height)
    : CoverageMask(width, height, Uninitialized{}) {
  if (size() != 0) std::memset(data(), 0, size());
}

CoverageMask::CoverageMask(std::int64_t width, std::int64_t height, Uninitialized) {
  // Checked before the casts to int, which could otherwise cut a huge side down to a plausible
  // one.
  checkPixelSize(width, height);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  // From the heap rather than fresh mappings: a mask is made and dropped with every change
  // of selection, and the heap hands the same pages back without faulting them in again.
  data_.reset(static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(size(), 1))));
  if (!data_) throw std::bad_alloc();
}

void CoverageMask::Release::operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }

// The source is left as a 0 x 0 mask without storage, so its size() agrees with its null data().
CoverageMask::CoverageMask(CoverageMask&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      data_(std::move(other.data_)) {}

CoverageMask& CoverageMask::operator=(CoverageMask&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  data_ = std::move(other.data_);
  return *this;
}

CoverageMask CoverageMask::copy() const {
  CoverageMask out(width_, height_, Uninitialized{});
  if (size() != 0) std::memcpy(out.data(), data(), size());
  return out;
}

CoverageMask CoverageMask::resized(std::int64_t width, std::int64_t height) const {
  CoverageMask out(width, height);
  const int rows = std::min(height_, out.height_);
  const auto columns = static_cast<std::size_t>(std::min(width_, out.width_));
  for (int y = 0; y < rows; ++y) std::memcpy(out.row(y), row(y), columns);
  return out;
}

IRect CoverageMask::bounds() const {
  if (width_ == 0) return IRect::zero;
  struct Band {
    int minX, maxX, minY = -1, maxY = -1;
  };
  // Rounded up: 130 rows make 3 bands, the last holding 2 rows.
  const int bands = (height_ + kMaskRowsPerBand - 1) / kMaskRowsPerBand;
  std::vector<Band> found(static_cast<std::size_t>(bands), Band{width_, -1});
  forEachBand(0, height_, kMaskRowsPerBand, [&](int first, int end) {
    // Bands start at multiples of kMaskRowsPerBand, so the division gives each task an entry of
    // its own.
    Band& band = found[static_cast<std::size_t>(first / kMaskRowsPerBand)];
    for (int y = first; y < end; ++y) {
      const std::uint8_t* r = row(y);
      const int left = firstNonZero(r, width_);
      if (left == width_) continue;
      if (band.minY < 0) band.minY = y;
      band.maxY = y;
      band.minX = std::min(band.minX, left);
      band.maxX = std::max(band.maxX, lastNonZero(r, width_));
    }
  });
  Band all{width_, -1};
  for (const Band& band : found) {
    // Bands are visited top to bottom, so the first with a hit fixes minY and the last one maxY.
    if (band.minY < 0) continue;
    if (all.minY < 0) all.minY = band.minY;
    all.maxY = band.maxY;
    all.minX = std::min(all.minX, band.minX);
    all.maxX = std::max(all.maxX, band.maxX);
  }
  if (all.minY < 0) return IRect::zero;
  return {all.minX, all.minY, all.maxX - all.minX + 1, all.maxY - all.minY + 1};
}

}  // namespace lumatel
