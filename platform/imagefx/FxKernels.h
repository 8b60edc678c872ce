// What the kernels of the image-effects layer share: the row-band schedule, reads through an
// image's edge rule, padded copies, bilinear samples and the conversions back to bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Four channels of one pixel as floats; the compiler keeps them in one vector register.
using Float4 = float __attribute__((vector_size(16)));
using Byte4 = std::uint8_t __attribute__((vector_size(4)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 loadPixel(const std::uint8_t* pixel) {
#if defined(__SSE2__)
  // The generic conversion widens byte by byte; SSE2 widens all four at once.
  std::int32_t word;
  std::memcpy(&word, pixel, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
  return reinterpret_cast<Float4>(_mm_cvtepi32_ps(wide));
#else
  Byte4 bytes;
  std::memcpy(&bytes, pixel, 4);
  return __builtin_convertvector(bytes, Float4);
#endif
}

// Rounded to nearest and held to 0...255, NaN becoming 0, as toByte does for one channel.
inline void storePixel(Float4 value, std::uint8_t* pixel) {
  const Float4 zero = {0, 0, 0, 0}, top = {255, 255, 255, 255}, half = {0.5f, 0.5f, 0.5f, 0.5f};
  value = value > zero ? value : zero;
  value = value < top ? value : top;
  value += half;
#if defined(__SSE2__)
  const __m128i whole = _mm_cvttps_epi32(reinterpret_cast<__m128>(value));
  const __m128i narrow = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
  const std::int32_t word = _mm_cvtsi128_si32(narrow);
  std::memcpy(pixel, &word, 4);
#else
  const Byte4 bytes = __builtin_convertvector(__builtin_convertvector(value, Int4), Byte4);
  std::memcpy(pixel, &bytes, 4);
#endif
}

// Bilinear samples of an RGBA raster at raster coordinates (pixel centres at whole numbers),
// outside read through the edge rule.
class BilinearSampler {
 public:
  BilinearSampler(const FxRaster& raster, FxEdge edge) : raster_(raster), edge_(edge) {}

  Float4 sample(float x, float y) const {
    const int w = raster_.width(), h = raster_.height();
    if (x >= 0.0f && y >= 0.0f && x < static_cast<float>(w - 1) && y < static_cast<float>(h - 1)) {
      // Well inside: the four neighbours exist, whatever the edge rule.
      const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
      const float ax = x - static_cast<float>(x0), ay = y - static_cast<float>(y0);
      const std::uint8_t* p = pixel(x0, y0);
      const std::uint8_t* q = p + raster_.rowBytes();
      const Float4 a = loadPixel(p), b = loadPixel(p + 4), c = loadPixel(q), d = loadPixel(q + 4);
      const Float4 top = a + (b - a) * ax, bottom = c + (d - c) * ax;
      return top + (bottom - top) * ay;
    }
    return sampleNearEdge(x, y);
  }

 private:
  Float4 sampleNearEdge(float x, float y) const {
    const int w = raster_.width(), h = raster_.height();
    if (w == 0 || h == 0) return Float4{0, 0, 0, 0};
    if (edge_ == FxEdge::clamp) {
      x = clampCoordinate(x, w);
      y = clampCoordinate(y, h);
    } else if (!(x > -1.0f && x < static_cast<float>(w) && y > -1.0f &&
                 y < static_cast<float>(h))) {
      return Float4{0, 0, 0, 0};
    }
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float ax = x - fx, ay = y - fy;
    const Float4 top = pair(x0, y0, ax), bottom = pair(x0, y0 + 1, ax);
    return top + (bottom - top) * ay;
  }
  static float clampCoordinate(float v, int size) {
    if (!(v > 0.0f)) return 0.0f;
    const float last = static_cast<float>(size - 1);
    return v > last ? last : v;
  }
  const std::uint8_t* pixel(int x, int y) const {
    return raster_.data() + (static_cast<std::size_t>(y) * raster_.width() + x) * 4;
  }
  // Two horizontal neighbours of row y blended by ax; outside pixels follow the edge rule.
  Float4 pair(int x0, int y, float ax) const {
    const int w = raster_.width(), h = raster_.height();
    Float4 left = {0, 0, 0, 0}, right = {0, 0, 0, 0};
    if (edge_ == FxEdge::clamp) y = std::min(y, h - 1);
    if (y >= 0 && y < h) {
      const int x1 = edge_ == FxEdge::clamp ? std::min(x0 + 1, w - 1) : x0 + 1;
      if (x0 >= 0) left = loadPixel(pixel(x0, y));
      if (x1 < w) right = loadPixel(pixel(x1, y));
    }
    return left + (right - left) * ax;
  }

  const FxRaster& raster_;
  FxEdge edge_;
};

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
