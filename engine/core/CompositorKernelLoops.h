// The body of one set of compositor kernels, compiled once per instruction set: the including
// source defines LUMATEL_KERNEL_LANES (lanes per vector), LUMATEL_KERNEL_TABLE (the name of the
// Kernels it defines) and LUMATEL_KERNEL_LEVEL (its simd::Level), includes every other header
// first, and then this one.
#pragma once

#include <bit>
#include <cstring>

#include "engine/core/BlendLanes.h"
#include "engine/core/CompositorKernels.h"

namespace lumatel::compositor {
namespace {

using blendlanes::kLanes;
using blendlanes::LaneBytes;
using blendlanes::LaneF;
using blendlanes::LaneI;
using blendlanes::LaneU;
using Lanes = blendlanes::Pixel<LaneF>;

static_assert(std::endian::native == std::endian::little,
              "a pixel's red byte is read as the low byte of its 32-bit word");
static_assert(kTileSize % kLanes == 0);

LaneF loadLane(const float* p) {
  LaneF v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void storeLane(float* p, LaneF v) { std::memcpy(p, &v, sizeof v); }

Lanes loadPlanes(const float* planes, int i) {
  return {loadLane(planes + i), loadLane(planes + kStripPixels + i),
          loadLane(planes + 2 * kStripPixels + i), loadLane(planes + 3 * kStripPixels + i)};
}

void storePlanes(float* planes, int i, const Lanes& p) {
  storeLane(planes + i, p.r);
  storeLane(planes + kStripPixels + i, p.g);
  storeLane(planes + 2 * kStripPixels + i, p.b);
  storeLane(planes + 3 * kStripPixels + i, p.a);
}

LaneF toFloat(LaneU bytes) {
  return __builtin_convertvector(__builtin_convertvector(bytes, LaneI), LaneF);
}

using blendlanes::byteOf;

// kLanes premultiplied byte pixels, each byte × k.
Lanes scaledBytes(LaneU words, float k) {
  return {toFloat(byteOf<0>(words)) * k, toFloat(byteOf<1>(words)) * k,
          toFloat(byteOf<2>(words)) * k, toFloat(byteOf<3>(words)) * k};
}

// The same, each value then × o: (byte × k) × o, rounded twice.
Lanes scaledBytes(LaneU words, float k, float o) {
  return {toFloat(byteOf<0>(words)) * k * o, toFloat(byteOf<1>(words)) * k * o,
          toFloat(byteOf<2>(words)) * k * o, toFloat(byteOf<3>(words)) * k * o};
}

LaneU loadWords(const std::uint8_t* source, int i) {
  LaneU words;
  std::memcpy(&words, source + static_cast<std::size_t>(i) * 4, sizeof words);
  return words;
}

// v = x × 255 + 0.5, clamped to 0...255 (a NaN lane to 0) and truncated.
[[maybe_unused]] LaneI toByte(LaneF x) {
  LaneF v = x * 255.0f + 0.5f;
  v = blendlanes::select(v > 0.0f, v, blendlanes::splat<LaneF>(0.0f));
  v = blendlanes::select(v < 255.0f, v, blendlanes::splat<LaneF>(255.0f));
  return __builtin_convertvector(v, LaneI);
}

[[maybe_unused]] LaneU bits(LaneI bytes) { return __builtin_convertvector(bytes, LaneU); }

// While pixels i..<i + n of a strip are drawn, the cache lines (16 pixels each) that start
// among them are fetched for the next strip, which the loop over the layers comes back for:
// the strips of one tile are too short for the hardware to see the stream.
void prefetchAhead(const std::uint8_t* source, int count, int i, int n = kLanes) {
  for (int j = (i + 15) / 16 * 16; j < i + n; j += 16) {
    __builtin_prefetch(source + static_cast<std::size_t>(count + j) * 4, 0, 2);
  }
}

// kLanes accumulator pixels converted to bytes, each colour byte lowered to its alpha byte
// where it exceeds it.
#if defined(__x86_64__) && (LUMATEL_KERNEL_LANES == 8 || defined(LUMATEL_KERNEL_SSE41))
#define LUMATEL_PACKED_STORE 1
// x × 255 + 0.5 truncated, for the saturating packs below.
[[gnu::always_inline]] inline LaneI truncated(LaneF x) {
  const LaneF v = x * 255.0f + 0.5f;
  // 255 < v ? 255 : v, a NaN kept: the minimum instruction with 255 first, one instruction
  // where the compiler would compare and blend. Then the conversion instruction itself, whose
  // answer beyond the integers is defined: the lowest integer.
  const LaneF lowered = blendlanes::lowerOf(blendlanes::splat<LaneF>(255.0f), v);
#if LUMATEL_KERNEL_LANES == 8
  return reinterpret_cast<LaneI>(_mm256_cvttps_epi32(reinterpret_cast<__m256>(lowered)));
#else
  return reinterpret_cast<LaneI>(_mm_cvttps_epi32(reinterpret_cast<__m128>(lowered)));
#endif
}

// The colour c lowered to the alpha a where it exceeds it: the signed minimum.
[[gnu::always_inline]] inline LaneI atMost(LaneI c, LaneI a) {
#if LUMATEL_KERNEL_LANES == 8
  return reinterpret_cast<LaneI>(
      _mm256_min_epi32(reinterpret_cast<__m256i>(c), reinterpret_cast<__m256i>(a)));
#else
  return reinterpret_cast<LaneI>(
      _mm_min_epi32(reinterpret_cast<__m128i>(c), reinterpret_cast<__m128i>(a)));
#endif
}
#endif

[[gnu::always_inline]] inline void storePixels(std::uint8_t* out, const Lanes& p) {
#ifdef LUMATEL_PACKED_STORE
  // The packs saturate, which does the clamping to 0...255: a value at or below 0 truncates to
  // 0 or below, and one that is not a number or beyond the integers truncates to the lowest
  // integer. Only values above 255 need lowering first, infinity among them, and
  // min(255, v) keeps a NaN, which then comes out as 0.
  const LaneI a = truncated(p.a);
  const LaneI r = atMost(truncated(p.r), a);
  const LaneI g = atMost(truncated(p.g), a);
  const LaneI b = atMost(truncated(p.b), a);
#if LUMATEL_KERNEL_LANES == 8
  const __m256i rg =
      _mm256_packus_epi32(reinterpret_cast<__m256i>(r), reinterpret_cast<__m256i>(g));
  const __m256i ba =
      _mm256_packus_epi32(reinterpret_cast<__m256i>(b), reinterpret_cast<__m256i>(a));
  // Each half now holds its four pixels' bytes channel by channel; the shuffle interleaves them.
  const __m256i planar = _mm256_packus_epi16(rg, ba);
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4,
                                         8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_shuffle_epi8(planar, order));
#else
  const __m128i rg = _mm_packus_epi32(reinterpret_cast<__m128i>(r), reinterpret_cast<__m128i>(g));
  const __m128i ba = _mm_packus_epi32(reinterpret_cast<__m128i>(b), reinterpret_cast<__m128i>(a));
  const __m128i planar = _mm_packus_epi16(rg, ba);
  const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(planar, order));
#endif
#else
  const LaneI a = toByte(p.a);
  const LaneI r = toByte(p.r), g = toByte(p.g), b = toByte(p.b);
  const LaneU words = bits(blendlanes::select(r > a, a, r)) |
                      (bits(blendlanes::select(g > a, a, g)) << 8) |
                      (bits(blendlanes::select(b > a, a, b)) << 16) | (bits(a) << 24);
  std::memcpy(out, &words, sizeof words);
#endif
}

// The normal runs read many sources at the same pixel at once: while a run draws the pixels
// i..<i + 2 kLanes, the line each source holds a little further on in the strip is fetched, one
// line (16 pixels) per 16 pixels drawn, so that every source streams.
constexpr int kRunAheadBytes = 256;
[[gnu::always_inline]] inline void prefetchRunAhead(const std::uint8_t* source, int i) {
  for (int j = 0; j < 2 * kLanes; j += 16) {
    if ((i + j) % 16 == 0) {
      __builtin_prefetch(source + static_cast<std::size_t>(i + j) * 4 + kRunAheadBytes, 0, 3);
    }
  }
}

void copyBytes(float* acc, const std::uint8_t* source, int count, float k) {
  for (int i = 0; i < count; i += kLanes) storePlanes(acc, i, scaledBytes(loadWords(source, i), k));
}

template <BlendMode M, bool Atop, bool Tinted>
void blendBytesLoop(float* acc, const std::uint8_t* source, int count, float k, const Tint& tint) {
  for (int i = 0; i < count; i += kLanes) {
    prefetchAhead(source, count, i);
    Lanes s = scaledBytes(loadWords(source, i), k);
    if constexpr (Tinted) s = blendlanes::tinted(s, tint.red, tint.green, tint.blue, tint.strength);
    storePlanes(acc, i, blendlanes::composite<M, Atop>(loadPlanes(acc, i), s));
  }
}

// One layer in normal mode over the pixels a, for a finite k > 0 (and with Scaled, the source
// (byte × k) × o for a finite o > 0 whose product with k does not underflow). With such factors
// every pixel with an alpha byte above 0 has a source alpha above 0, and a pixel whose alpha
// byte is 0 has its colour scaled by 0, so that it adds exactly nothing: no per-lane choice is
// needed.
template <bool Scaled>
[[gnu::always_inline]] inline void normalOver(Lanes& a, LaneU words, float k, float o) {
  const LaneU alpha = byteOf<3>(words);
  const LaneF colourK = blendlanes::keptWhereCounted(blendlanes::splat<LaneF>(k), alpha);
  Lanes s{toFloat(byteOf<0>(words)) * colourK, toFloat(byteOf<1>(words)) * colourK,
          toFloat(byteOf<2>(words)) * colourK, toFloat(alpha) * k};
  if constexpr (Scaled) s = {s.r * o, s.g * o, s.b * o, s.a * o};
  const LaneF inverse = 1.0f - s.a;
  a = {a.r * inverse + s.r, a.g * inverse + s.g, a.b * inverse + s.b, a.a * inverse + s.a};
}

// Layers per pass of a normal run. The sources' tiles sit at the same offset of their pages,
// so the lines of one pixel in every source share a set of the first-level cache: more sources
// at once than its eight ways would evict each other's lines before they are read.
constexpr int kRunLayersPerPass = 5;

// Layers in normal mode drawn over acc one after the other, up to kRunLayersPerPass of them in
// each pass over the strip with the pixels kept in registers in between; two blocks of lanes
// at a time, so that the chain of each pixel from layer to layer does not stall the core. With
// fromEmpty the first layer is a plain copy instead, as onto an empty accumulator. With `out`,
// the last pass writes the strip's pixels as bytes to rows `stride` bytes apart (as store
// would) instead of to acc.
template <bool Scaled>
void normalOverLayers(float* acc, const std::uint8_t* const* sources, const float* k,
                      const float* o, int layers, int count, bool fromEmpty,
                      std::uint8_t* out = nullptr, std::size_t stride = 0) {
  static_assert(kTileSize % (2 * kLanes) == 0);
  const auto opacity = [&](int l) { return Scaled ? o[l] : 1.0f; };
  for (int pass = 0; pass < layers; pass += kRunLayersPerPass) {
    const bool last = layers - pass <= kRunLayersPerPass;
    const int end = last ? layers : pass + kRunLayersPerPass;
    const bool copy = fromEmpty && pass == 0;
    const int first = copy ? pass + 1 : pass;
    for (int i = 0; i < count; i += 2 * kLanes) {
      Lanes a0, a1;
      if (copy) {
        prefetchRunAhead(sources[pass], i);
        const LaneU w0 = loadWords(sources[pass], i), w1 = loadWords(sources[pass], i + kLanes);
        a0 = Scaled ? scaledBytes(w0, k[pass], opacity(pass)) : scaledBytes(w0, k[pass]);
        a1 = Scaled ? scaledBytes(w1, k[pass], opacity(pass)) : scaledBytes(w1, k[pass]);
      } else {
        a0 = loadPlanes(acc, i);
        a1 = loadPlanes(acc, i + kLanes);
      }
      for (int l = first; l < end; ++l) {
        prefetchRunAhead(sources[l], i);
        normalOver<Scaled>(a0, loadWords(sources[l], i), k[l], opacity(l));
        normalOver<Scaled>(a1, loadWords(sources[l], i + kLanes), k[l], opacity(l));
      }
      if (last && out) {
        std::uint8_t* pixel = out + static_cast<std::size_t>(i / kTileSize) * stride +
                              static_cast<std::size_t>(i % kTileSize) * 4;
        storePixels(pixel, a0);
        storePixels(pixel + kLanes * 4, a1);
      } else {
        storePlanes(acc, i, a0);
        storePlanes(acc, i + kLanes, a1);
      }
    }
  }
}

void normalOverRun(float* acc, const std::uint8_t* const* sources, const float* k, int layers,
                   int count, bool fromEmpty) {
  normalOverLayers<false>(acc, sources, k, nullptr, layers, count, fromEmpty);
}

void normalOverRunScaled(float* acc, const std::uint8_t* const* sources, const float* k,
                         const float* o, int layers, int count, bool fromEmpty) {
  normalOverLayers<true>(acc, sources, k, o, layers, count, fromEmpty);
}

void normalOverRunStored(std::uint8_t* out, std::size_t stride, float* acc,
                         const std::uint8_t* const* sources, const float* k, int layers, int count,
                         bool fromEmpty) {
  normalOverLayers<false>(acc, sources, k, nullptr, layers, count, fromEmpty, out, stride);
}

void blendBytes(float* acc, const std::uint8_t* source, int count, float k, BlendMode mode,
                bool atop, const Tint* tint) {
  if (mode == BlendMode::normal && !atop && !tint && suitsNormalRun(k)) {
    return normalOverRun(acc, &source, &k, 1, count, false);
  }
  const Tint none;
  blendlanes::withMode(mode, [&](auto m) {
    constexpr BlendMode M = decltype(m)::value;
    if (atop) {
      if (tint) return blendBytesLoop<M, true, true>(acc, source, count, k, *tint);
      return blendBytesLoop<M, true, false>(acc, source, count, k, none);
    }
    if (tint) return blendBytesLoop<M, false, true>(acc, source, count, k, *tint);
    return blendBytesLoop<M, false, false>(acc, source, count, k, none);
  });
}

Lanes scaledPlanes(const float* source, int i, float o) {
  const Lanes p = loadPlanes(source, i);
  return {p.r * o, p.g * o, p.b * o, p.a * o};
}

void copyPlanes(float* acc, const float* source, int count, float o) {
  for (int i = 0; i < count; i += kLanes) storePlanes(acc, i, scaledPlanes(source, i, o));
}

template <BlendMode M, bool Atop>
void blendPlanesLoop(float* acc, const float* source, int count, float o) {
  for (int i = 0; i < count; i += kLanes) {
    storePlanes(acc, i,
                blendlanes::composite<M, Atop>(loadPlanes(acc, i), scaledPlanes(source, i, o)));
  }
}

void blendPlanes(float* acc, const float* source, int count, float o, BlendMode mode, bool atop) {
  blendlanes::withMode(mode, [&](auto m) {
    constexpr BlendMode M = decltype(m)::value;
    if (atop) return blendPlanesLoop<M, true>(acc, source, count, o);
    return blendPlanesLoop<M, false>(acc, source, count, o);
  });
}

void store(std::uint8_t* out, const float* acc, int count) {
  for (int i = 0; i < count; i += kLanes) {
    storePixels(out + static_cast<std::size_t>(i) * 4, loadPlanes(acc, i));
  }
}

void storeCapped(std::uint8_t* out, const std::uint8_t* source, int count) {
  for (int i = 0; i < count; i += kLanes) {
    LaneBytes bytes;
    std::memcpy(&bytes, source + static_cast<std::size_t>(i) * 4, sizeof bytes);
    LaneU words;
    std::memcpy(&words, &bytes, sizeof words);
    // Each pixel's alpha byte in all four of its bytes: the byte-wise minimum then lowers the
    // colour bytes to it and leaves alpha as it is.
    const LaneU alpha = (words >> 24) * 0x01010101u;
    LaneBytes ceiling;
    std::memcpy(&ceiling, &alpha, sizeof ceiling);
    const LaneBytes capped = ceiling < bytes ? ceiling : bytes;
    std::memcpy(out + static_cast<std::size_t>(i) * 4, &capped, sizeof capped);
  }
}

}  // namespace

extern const Kernels LUMATEL_KERNEL_TABLE;
const Kernels LUMATEL_KERNEL_TABLE{
    LUMATEL_KERNEL_LEVEL, &copyBytes,  &blendBytes,  &normalOverRun, &normalOverRunScaled,
    &normalOverRunStored, &copyPlanes, &blendPlanes, &store,         &storeCapped};

}  // namespace lumatel::compositor
