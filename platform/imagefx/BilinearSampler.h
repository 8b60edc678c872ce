// Pixels as four-float vectors and bilinear samples of colour rasters, for the kernels that
// sample between pixel centres (distortions, zoom blur, cell filters).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/imagefx/FxImage.h"

namespace lumatel::fx {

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

}  // namespace lumatel::fx
