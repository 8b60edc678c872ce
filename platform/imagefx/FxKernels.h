// What the kernels of the image-effects layer share: the row-band schedule, reads through an
// image's edge rule, padded copies, deferred outputs and the conversions back to bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/imagefx/FxImage.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel::fx {

// Runs body(first, end) over bands of rows in parallel, at least `minRows` rows a band except
// the last; returns when every band is done.
void forEachBand(int rows, int minRows, const std::function<void(int, int)>& body);

// Reads `count` pixels of raster row `row` from column `col0` on (both may lie outside the
// raster) through the plane's edge rule.
void readRow(const FxPlane& plane, int row, int col0, int count, std::uint8_t* destination);

// The plane's pixels of raster columns col0 ..< col0 + width and rows row0 ..< row0 + height,
// read through the edge rule: a kernel's input with its halo.
FxRaster paddedCopy(const FxPlane& plane, int col0, int row0, int width, int height);

// A filter's output over the plane it reads, computed when it is read: kernel(in, out)
// fills a raster of the plane's size and format (the render's destination where it can be).
template <class Kernel>
FxImage deferredOutput(const FxPlane& in, Kernel kernel) {
  return FxImage::deferred(in.raster->format(), in.placement,
                           [in, kernel = std::move(kernel)](FxRaster& out) { kernel(in, out); });
}

// The image unchanged, as a filter's output over the plane it read.
FxImage copyOf(const FxPlane& plane);

// A point of the plane in a plane's raster coordinates: pixel centres at whole numbers, rows
// counting down from the top.
inline PointF rasterPoint(const FxPlane& plane, PointF point) {
  return {point.x - plane.placement.x - 0.5,
          static_cast<double>(plane.placement.maxY()) - point.y - 0.5};
}

// A float in 0...255 (or beyond) to a byte: rounded to nearest, clamped; NaN becomes 0.
inline std::uint8_t toByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value + 0.5f);
}

// A parameter as a kernel may use it: NaN becomes `fallback`, the rest is held in lo...hi.
inline double saneValue(double value, double lo, double hi, double fallback) {
  if (std::isnan(value)) return fallback;
  return value < lo ? lo : value > hi ? hi : value;
}

// A picture and a Gaussian of it (deviation sigma, the input's edge rule) combined row by
// row: combine(pixels, blurred, out) writes each output row, bands of rows in parallel.
template <class Combine>
FxImage combineWithBlur(const FxPlane& in, double sigma, Combine combine) {
  return deferredOutput(
      in, [sigma, combine = std::move(combine)](const FxPlane& in, FxRaster& out) {
        const FxPlane blurred = gaussianBlur(FxImage::fromPlane(in), sigma).plane();
        forEachBand(out.height(), 16, [&](int first, int end) {
          for (int y = first; y < end; ++y)
            combine(in.raster->row(y), blurred.raster->row(y), out.row(y));
        });
      });
}

// The luminance the engine uses everywhere, on 0...1 or 0...255 components alike.
inline float luminance(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }

}  // namespace lumatel::fx
