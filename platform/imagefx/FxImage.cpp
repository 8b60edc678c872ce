/*
 * Turns an image, held as finished pixels or as a producer, into rows of bytes. Cropping only
 * narrows the window, while clamping goes through plane(), which computes a deferred image and
 * copies a cropped one where it must. Both plane() and read() get their pixels through computed(),
 * and plane() fills its copy by calling read(). Plane rows count up and raster rows count down, so
 * read() flips y on the way.
 */
#include "platform/imagefx/FxImage.h"

#include <cstring>
#include <utility>

#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

// A raster index far outside every raster stays far outside, without overflowing an int.
int toIndex(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
}

}  // namespace

FxRect FxRect::intersection(const FxRect& other) const {
  const std::int64_t x0 = std::max<std::int64_t>(x, other.x);
  const std::int64_t y0 = std::max<std::int64_t>(y, other.y);
  const std::int64_t x1 = std::min(maxX(), other.maxX());
  const std::int64_t y1 = std::min(maxY(), other.maxY());
  // Rectangles that only touch do not meet: spans 0 to 5 and 5 to 9 give x0 = x1 = 5.
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

FxRect FxRect::unionWith(const FxRect& other) const {
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  const std::int64_t x0 = std::min(x, other.x), y0 = std::min(y, other.y);
  const std::int64_t x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

FxImage FxImage::fromPixels(FxFormat format, const std::uint8_t* pixels, int width, int height,
                            std::size_t rowBytes) {
  auto raster = std::make_shared<FxRaster>(format, width, height);
  const std::size_t bytes = raster->rowBytes();
  if (bytes > 0) {
    fx::forEachBand(raster->height(), 64, [&](int first, int end) {
      for (int y = first; y < end; ++y) {
        std::memcpy(raster->row(y), pixels + static_cast<std::size_t>(y) * rowBytes, bytes);
      }
    });
  }
  const FxRect placement{0, 0, raster->width(), raster->height()};
  return FxImage(std::move(raster), placement);
}

// raster_ is declared before the members that read from it, so it is already set when they do. The
// size given in `placement` is ignored.
FxImage::FxImage(std::shared_ptr<const FxRaster> raster, const FxRect& placement)
    : raster_(std::move(raster)),
      format_(raster_->format()),
      placement_{placement.x, placement.y, raster_->width(), raster_->height()} {}

FxImage FxImage::deferred(FxFormat format, const FxRect& placement, FxProducer produce) {
  FxImage image(format, {placement.x, placement.y, std::max(placement.width, 0),
                         std::max(placement.height, 0)});
  image.producer_ = std::make_shared<const FxProducer>(std::move(produce));
  return image;
}

std::shared_ptr<const FxRaster> FxImage::computed() const {
  if (raster_) return raster_;
  auto raster = std::make_shared<FxRaster>(format_, placement_.width, placement_.height);
  (*producer_)(*raster);
  return raster;
}

FxImage FxImage::materialized() const {
  if (raster_) return *this;
  FxImage image = *this;
  image.raster_ = computed();
  image.producer_.reset();
  return image;
}

bool FxImage::produceInto(const FxRect& area, std::uint8_t* destination,
                          std::size_t rowBytes) const {
  // The producer fills a whole unpadded raster, so the area must be the full placement, uncut by a
  // crop, and 100 rgba8 pixels across need rowBytes of exactly 400.
  if (raster_ || area != placement_ || (window_ && !window_->contains(placement_)) ||
      rowBytes != static_cast<std::size_t>(area.width) * channelCount(format_)) {
    return false;
  }
  FxRaster target = FxRaster::over(format_, destination, area.width, area.height);
  (*producer_)(target);
  return true;
}

FxImage FxImage::fromPlane(const FxPlane& plane) {
  FxImage image(plane.raster, plane.placement);
  image.edge_ = plane.edge;
  return image;
}

FxRect FxImage::extent() const {
  // Repeated edge pixels fill the whole window, so columns 0 to 10 cropped to 5 to 15 are 10 wide
  // when clamped but 5 when transparent.
  if (edge_ == FxEdge::clamp) return window_ ? *window_ : placement_;
  return window_ ? window_->intersection(placement_) : placement_;
}

FxImage FxImage::clampedToExtent() const {
  // Clamping a cropped image extends the cropped pixels, as the crop is now its extent.
  FxPlane inner = plane();
  inner.edge = FxEdge::clamp;
  return fromPlane(inner);
}

FxImage FxImage::cropped(const FxRect& rect) const {
  FxImage image = *this;
  image.window_ = window_ ? window_->intersection(rect) : rect;
  // An empty window is kept as a zero rectangle, because having no window would mean uncropped.
  if (image.window_->isEmpty()) image.window_ = FxRect{};
  return image;
}

FxPlane FxImage::plane() const {
  // Computed once here, because each band below calls read(), which would otherwise run the
  // producer again.
  const FxImage solid = materialized();
  const FxPlane direct{solid.raster_, placement_, edge_};
  // A clamped image with a window is copied even when the window lies inside the raster, as its
  // edge pixels must stop at the crop.
  if (!window_ || (edge_ == FxEdge::transparent && window_->contains(placement_))) return direct;
  const FxRect region = extent();
  auto raster = std::make_shared<FxRaster>(format(), region.width, region.height);
  fx::forEachBand(raster->height(), 32, [&](int first, int end) {
    solid.read(region, first, end - first, raster->row(first), raster->rowBytes());
  });
  return {
      std::move(raster), {region.x, region.y, region.width, region.height}, FxEdge::transparent};
}

void FxImage::read(const FxRect& area, int firstRow, int rowCount, std::uint8_t* destination,
                   std::size_t rowBytes) const {
  const int channels = channelCount(format());
  const std::size_t pixelBytes = static_cast<std::size_t>(channels);
  // The columns of the area inside the crop window; the rest stays transparent.
  int col0 = 0, col1 = area.width;
  if (window_) {
    // For an area from x 0, 10 wide, a window from 3 to 7 gives col0 = 3 and col1 = 7. Holding
    // col1 at col0 or above keeps the span from going negative.
    col0 = static_cast<int>(
        std::clamp<std::int64_t>(window_->x - std::int64_t{area.x}, 0, area.width));
    col1 = static_cast<int>(std::clamp<std::int64_t>(window_->maxX() - area.x, col0, area.width));
  }
  const FxPlane source{computed(), placement_, edge_};
  for (int r = firstRow; r < firstRow + rowCount; ++r) {
    std::uint8_t* out = destination + static_cast<std::size_t>(r - firstRow) * rowBytes;
    // Row 0 is the top: with y 0 and height 4 it is plane row 3. The placement's own top turns
    // this back into a raster row below.
    const std::int64_t planeY = area.maxY() - 1 - r;
    const bool rowInWindow = !window_ || (planeY >= window_->y && planeY < window_->maxY());
    if (!rowInWindow || col1 <= col0) {
      std::memset(out, 0, static_cast<std::size_t>(area.width) * pixelBytes);
      continue;
    }
    std::memset(out, 0, static_cast<std::size_t>(col0) * pixelBytes);
    const int rasterRow = toIndex(placement_.maxY() - 1 - planeY);
    const int rasterCol = toIndex(std::int64_t{area.x} + col0 - placement_.x);
    fx::readRow(source, rasterRow, rasterCol, col1 - col0, out + col0 * pixelBytes);
    std::memset(out + col1 * pixelBytes, 0,
                static_cast<std::size_t>(area.width - col1) * pixelBytes);
  }
}

}  // namespace lumatel
