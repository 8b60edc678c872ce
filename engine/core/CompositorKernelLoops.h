// The body of one set of compositor kernels, compiled once per instruction set: the including
// source defines LUMATEL_KERNEL_LANES (lanes per vector), LUMATEL_KERNEL_TABLE (the name of the
// Kernels it defines) and LUMATEL_KERNEL_NAME, includes every other header first, and then
// this one.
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

// kLanes premultiplied byte pixels, each byte × k.
Lanes scaledBytes(LaneU words, float k) {
  return {toFloat(words & 0xFFu) * k, toFloat((words >> 8) & 0xFFu) * k,
          toFloat((words >> 16) & 0xFFu) * k, toFloat(words >> 24) * k};
}

// The same, each value then × o: (byte × k) × o, rounded twice.
Lanes scaledBytes(LaneU words, float k, float o) {
  return {toFloat(words & 0xFFu) * k * o, toFloat((words >> 8) & 0xFFu) * k * o,
          toFloat((words >> 16) & 0xFFu) * k * o, toFloat(words >> 24) * k * o};
}

LaneU loadWords(const std::uint8_t* source, int i) {
  LaneU words;
  std::memcpy(&words, source + static_cast<std::size_t>(i) * 4, sizeof words);
  return words;
}

// v = x × 255 + 0.5, clamped to 0...255 (a NaN lane to 0) and truncated.
LaneI toByte(LaneF x) {
  LaneF v = x * 255.0f + 0.5f;
  v = blendlanes::select(v > 0.0f, v, blendlanes::splat<LaneF>(0.0f));
  v = blendlanes::select(v < 255.0f, v, blendlanes::splat<LaneF>(255.0f));
  return __builtin_convertvector(v, LaneI);
}

LaneU bits(LaneI bytes) { return __builtin_convertvector(bytes, LaneU); }

// While pixels i..<i + n of a strip are drawn, the cache lines (16 pixels each) that start
// among them are fetched for the next strip, which the loop over the layers comes back for:
// the strips of one tile are too short for the hardware to see the stream.
void prefetchAhead(const std::uint8_t* source, int count, int i, int n = kLanes) {
  for (int j = (i + 15) / 16 * 16; j < i + n; j += 16) {
    __builtin_prefetch(source + static_cast<std::size_t>(count + j) * 4, 0, 2);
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
// byte is 0 has its colour bytes cleared, so that it adds exactly nothing: no per-lane choice
// is needed.
template <bool Scaled>
void normalOver(Lanes& a, LaneU words, float k, float o) {
  const LaneU alpha = words >> 24;
  words &= ~__builtin_convertvector(alpha == 0u, LaneU);
  const Lanes s = Scaled ? scaledBytes(words, k, o) : scaledBytes(words, k);
  const LaneF inverse = 1.0f - s.a;
  a = {a.r * inverse + s.r, a.g * inverse + s.g, a.b * inverse + s.b, a.a * inverse + s.a};
}

// Layers in normal mode drawn over acc one after the other, keeping the pixels in registers
// between layers; two blocks of lanes at a time, so that the chain of each pixel from layer to
// layer does not stall the core. With fromEmpty the first layer is a plain copy instead, as
// onto an empty accumulator.
template <bool Scaled>
void normalOverLayers(float* acc, const std::uint8_t* const* sources, const float* k,
                      const float* o, int layers, int count, bool fromEmpty) {
  static_assert(kTileSize % (2 * kLanes) == 0);
  const int first = fromEmpty ? 1 : 0;
  const auto opacity = [&](int l) { return Scaled ? o[l] : 1.0f; };
  for (int i = 0; i < count; i += 2 * kLanes) {
    Lanes a0, a1;
    if (fromEmpty) {
      prefetchAhead(sources[0], count, i, 2 * kLanes);
      const LaneU w0 = loadWords(sources[0], i), w1 = loadWords(sources[0], i + kLanes);
      a0 = Scaled ? scaledBytes(w0, k[0], opacity(0)) : scaledBytes(w0, k[0]);
      a1 = Scaled ? scaledBytes(w1, k[0], opacity(0)) : scaledBytes(w1, k[0]);
    } else {
      a0 = loadPlanes(acc, i);
      a1 = loadPlanes(acc, i + kLanes);
    }
    for (int l = first; l < layers; ++l) {
      prefetchAhead(sources[l], count, i, 2 * kLanes);
      normalOver<Scaled>(a0, loadWords(sources[l], i), k[l], opacity(l));
      normalOver<Scaled>(a1, loadWords(sources[l], i + kLanes), k[l], opacity(l));
    }
    storePlanes(acc, i, a0);
    storePlanes(acc, i + kLanes, a1);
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
    const Lanes p = loadPlanes(acc, i);
    const LaneI a = toByte(p.a);
    const LaneI r = toByte(p.r), g = toByte(p.g), b = toByte(p.b);
    const LaneU words = bits(blendlanes::select(r > a, a, r)) |
                        (bits(blendlanes::select(g > a, a, g)) << 8) |
                        (bits(blendlanes::select(b > a, a, b)) << 16) | (bits(a) << 24);
    std::memcpy(out + static_cast<std::size_t>(i) * 4, &words, sizeof words);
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
const Kernels LUMATEL_KERNEL_TABLE{LUMATEL_KERNEL_NAME,  &copyBytes,  &blendBytes,  &normalOverRun,
                                   &normalOverRunScaled, &copyPlanes, &blendPlanes, &store,
                                   &storeCapped};

}  // namespace lumatel::compositor
