// The picture model of the image-effects layer: immutable pixels placed on the effect plane
// (whole-pixel coordinates, y counting up from the bottom), an extent, clamping to the extent
// and cropping. Pixels are sRGB-encoded and premultiplied, never linearised.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/imagefx/FxRaster.h"

namespace lumatel {

// A rectangle of whole pixels on the effect plane: x, y is its bottom-left corner.
struct FxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  std::int64_t maxX() const { return std::int64_t{x} + width; }
  std::int64_t maxY() const { return std::int64_t{y} + height; }
  // The common part; an empty rectangle when the two do not meet.
  FxRect intersection(const FxRect& other) const;
  // The smallest rectangle holding both; an empty one adds nothing.
  FxRect unionWith(const FxRect& other) const;
  bool contains(const FxRect& other) const {
    return other.x >= x && other.y >= y && other.maxX() <= maxX() && other.maxY() <= maxY();
  }

  friend bool operator==(const FxRect&, const FxRect&) = default;
};

// What lies around a raster: nothing (transparent) or its edge pixels repeated without end.
enum class FxEdge : std::uint8_t { transparent, clamp };

// What a kernel reads: a raster, the rectangle it covers on the plane and the rule outside.
struct FxPlane {
  std::shared_ptr<const FxRaster> raster;
  FxRect placement;
  FxEdge edge = FxEdge::transparent;
};

// Writes a filter's output into a raster of the output's size.
using FxProducer = std::function<void(FxRaster& out)>;

// An image: a shared raster (or the recipe that computes it), where it lies, what lies around
// it, and an optional crop. Deriving an image (clamping, cropping) never copies pixels.
// A filter's output is such a recipe: it is computed when it is read, and rendering it whole
// lets its kernel write straight into the destination.
class FxImage {
 public:
  // An image over a copy of the caller's pixels (rows top first, rowBytes apart), covering
  // (0, 0, width, height).
  static FxImage fromPixels(FxFormat format, const std::uint8_t* pixels, int width, int height,
                            std::size_t rowBytes);
  // An image over a kernel's output, covering `placement` (whose size is the raster's).
  FxImage(std::shared_ptr<const FxRaster> raster, const FxRect& placement);
  // The image a plane was read from: its raster, place and edge rule, uncropped.
  static FxImage fromPlane(const FxPlane& plane);
  // An image computed on demand by `produce`, covering `placement`; nothing is kept between
  // reads, as intermediate images are not cached.
  static FxImage deferred(FxFormat format, const FxRect& placement, FxProducer produce);

  FxFormat format() const { return format_; }
  // True when the image covers the whole plane (clamped and not cropped since).
  bool isInfinite() const { return edge_ == FxEdge::clamp && !window_; }
  // The covered rectangle; for an infinite image, the raster that it extends.
  FxRect extent() const;

  // The edge pixels repeated outwards without end; the raster keeps its place.
  FxImage clampedToExtent() const;
  // Only the part inside `rect`; transparent elsewhere.
  FxImage cropped(const FxRect& rect) const;

  // The pixels a kernel reads. A cropped image is copied into a raster of its extent first;
  // otherwise the raster is shared.
  FxPlane plane() const;

  // The same image over computed pixels (itself when it has them).
  FxImage materialized() const;
  // When `area` is exactly what a deferred, uncropped image covers, computes it straight into
  // memory of that size (rows without padding) and returns true; otherwise does nothing.
  bool produceInto(const FxRect& area, std::uint8_t* destination, std::size_t rowBytes) const;

  // Copies `rowCount` rows of `area`, from its row `firstRow` (counted from the top) on, into
  // memory rowBytes apart, in the image's format; pixels outside the extent are transparent.
  // A deferred image is computed for each call: read a materialized one.
  void read(const FxRect& area, int firstRow, int rowCount, std::uint8_t* destination,
            std::size_t rowBytes) const;

 private:
  FxImage(FxFormat format, const FxRect& placement) : format_(format), placement_(placement) {}
  std::shared_ptr<const FxRaster> computed() const;

  std::shared_ptr<const FxRaster> raster_;  // null while deferred
  std::shared_ptr<const FxProducer> producer_;
  FxFormat format_ = FxFormat::rgba8;
  FxRect placement_;
  FxEdge edge_ = FxEdge::transparent;
  std::optional<FxRect> window_;
};

}  // namespace lumatel
