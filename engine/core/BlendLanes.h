// The blend formulas written once over a lane type: a single float for the per-pixel functions,
// or a vector of floats holding one pixel per lane for the tile kernels. Both evaluate the same
// operations in the same order, so a vector kernel agrees with the per-pixel form to the bit.
//
// Internal to engine/core. Everything here has internal linkage: the kernel sources include
// this header once per instruction set, and no instantiation may be shared between them. A
// source that wants the vector lanes defines LUMATEL_KERNEL_LANES (4, 8 or 16) and includes
// this header after every other one it uses, <immintrin.h> on x86-64 among them, so that an
// instruction-set switch before this header reaches none of them.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#if defined(LUMATEL_KERNEL_LANES) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/BlendMode.h"

namespace lumatel::blendlanes {
namespace {

// ---- Scalar lanes ------------------------------------------------------------------------

template <class V>
V splat(float x);

template <>
[[maybe_unused]] inline float splat<float>(float x) {
  return x;
}
[[maybe_unused]] inline float select(bool mask, float a, float b) { return mask ? a : b; }
[[maybe_unused]] inline bool both(bool a, bool b) { return a && b; }
[[maybe_unused]] inline bool neither(bool a, bool b) { return !a && !b; }
[[maybe_unused]] inline bool invert(bool a) { return !a; }
[[maybe_unused]] inline float squareRoot(float x) { return std::sqrt(x); }
[[maybe_unused]] inline bool anyLane(bool mask) { return mask; }
// a < b ? a : b and a > b ? a : b: a NaN in either gives b.
[[maybe_unused]] inline float lowerOf(float a, float b) { return a < b ? a : b; }
[[maybe_unused]] inline float higherOf(float a, float b) { return a > b ? a : b; }

// ---- Vector lanes: one pixel per lane ----------------------------------------------------

#ifdef LUMATEL_KERNEL_LANES
inline constexpr int kLanes = LUMATEL_KERNEL_LANES;
typedef float LaneF __attribute__((vector_size(kLanes * 4)));
typedef std::int32_t LaneI __attribute__((vector_size(kLanes * 4)));
typedef std::uint32_t LaneU __attribute__((vector_size(kLanes * 4)));
typedef std::uint8_t LaneBytes __attribute__((vector_size(kLanes * 4)));

// Every lane exactly x (adding x to zeros would turn -0 into +0, and costs an addition).
template <>
[[maybe_unused]] inline LaneF splat<LaneF>(float x) {
  LaneF lanes{x};
#if defined(__clang__)
  for (int i = 1; i < kLanes; ++i) lanes[i] = x;
  return lanes;
#else
  return __builtin_shuffle(lanes, LaneI{});
#endif
}
[[maybe_unused]] inline LaneF select(LaneI mask, LaneF a, LaneF b) { return mask ? a : b; }
[[maybe_unused]] inline LaneI select(LaneI mask, LaneI a, LaneI b) { return mask ? a : b; }
[[maybe_unused]] inline LaneI both(LaneI a, LaneI b) { return a & b; }
[[maybe_unused]] inline LaneI neither(LaneI a, LaneI b) { return ~(a | b); }
[[maybe_unused]] inline LaneI invert(LaneI a) { return ~a; }
[[maybe_unused]] inline bool anyLane(LaneI mask) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
  return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(mask), reinterpret_cast<__m512i>(mask)) !=
         0;
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  const __m256i bits = reinterpret_cast<__m256i>(mask);
  return !_mm256_testz_si256(bits, bits);
#elif LUMATEL_KERNEL_LANES == 4 && defined(__x86_64__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
  bool any = false;
  for (int i = 0; i < kLanes; ++i) any |= mask[i] != 0;
  return any;
#endif
}
// Byte C (0 red ... 3 alpha) of every lane's pixel word, as a number 0...255: one byte shuffle
// where the instruction set has it.
template <int C>
[[gnu::always_inline]] inline LaneU byteOf(LaneU words) {
  if constexpr (C == 3) {
    return words >> 24;
  } else {
#if LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
    const __m256i order =
        _mm256_setr_epi8(C, -1, -1, -1, 4 + C, -1, -1, -1, 8 + C, -1, -1, -1, 12 + C, -1, -1, -1, C,
                         -1, -1, -1, 4 + C, -1, -1, -1, 8 + C, -1, -1, -1, 12 + C, -1, -1, -1);
    return reinterpret_cast<LaneU>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(words), order));
#elif LUMATEL_KERNEL_LANES == 4 && defined(LUMATEL_KERNEL_SSE41) && defined(__x86_64__)
    const __m128i order =
        _mm_setr_epi8(C, -1, -1, -1, 4 + C, -1, -1, -1, 8 + C, -1, -1, -1, 12 + C, -1, -1, -1);
    return reinterpret_cast<LaneU>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(words), order));
#else
    return (words >> (8 * C)) & 0xFFu;
#endif
  }
}

// The value in every lane whose count is above 0, and +0 where it is 0: one sign instruction
// where the instruction set has it. Counts are never negative.
[[gnu::always_inline]] inline LaneF keptWhereCounted(LaneF value, LaneU count) {
#if LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm256_sign_epi32(reinterpret_cast<__m256i>(value), reinterpret_cast<__m256i>(count)));
#elif LUMATEL_KERNEL_LANES == 4 && defined(LUMATEL_KERNEL_SSE41) && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm_sign_epi32(reinterpret_cast<__m128i>(value), reinterpret_cast<__m128i>(count)));
#else
  const LaneI none = reinterpret_cast<LaneI>(count == 0u);
  return reinterpret_cast<LaneF>(reinterpret_cast<LaneI>(value) & ~none);
#endif
}

// a < b ? a : b and a > b ? a : b in every lane, a NaN in either giving b: the semantics of the
// minimum and maximum instructions, one instruction each where the set has them (the masked
// AVX-512 forms, since GCC reads the plain ones' unset source).
[[maybe_unused]] [[gnu::always_inline]] inline LaneF lowerOf(LaneF a, LaneF b) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm512_maskz_min_ps(0xFFFF, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b)));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm256_min_ps(reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(b)));
#elif LUMATEL_KERNEL_LANES == 4 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
#else
  return a < b ? a : b;
#endif
}
[[maybe_unused]] [[gnu::always_inline]] inline LaneF higherOf(LaneF a, LaneF b) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm512_maskz_max_ps(0xFFFF, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b)));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm256_max_ps(reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(b)));
#elif LUMATEL_KERNEL_LANES == 4 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm_max_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
#else
  return a > b ? a : b;
#endif
}

// The correctly rounded square root of every lane, as the scalar one rounds.
[[maybe_unused]] inline LaneF squareRoot(LaneF x) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(_mm512_maskz_sqrt_ps(0xFFFF, reinterpret_cast<__m512>(x)));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(_mm256_sqrt_ps(reinterpret_cast<__m256>(x)));
#elif LUMATEL_KERNEL_LANES == 4 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(_mm_sqrt_ps(reinterpret_cast<__m128>(x)));
#else
  LaneF out;
  for (int i = 0; i < kLanes; ++i) out[i] = std::sqrt(x[i]);
  return out;
#endif
}
#endif

// ---- Helpers shared by every lane type ---------------------------------------------------

// min and max as the formulas mean them: the first argument unless the second is smaller
// (larger); a NaN second argument loses.
template <class V>
[[gnu::always_inline]] inline V minOf(V a, V b) {
  return lowerOf(b, a);  // b < a ? b : a
}
template <class V>
[[gnu::always_inline]] inline V maxOf(V a, V b) {
  return higherOf(b, a);  // b > a ? b : a, which is a < b ? b : a
}
// True in the lanes whose value is a finite number (x - x is 0 only there).
template <class V>
[[gnu::always_inline]] inline auto isFinite(V x) {
  return (x - x) == 0.0f;
}

// Calls body(std::integral_constant<BlendMode, M>{}) for the mode, so that a switch on the
// mode happens once, outside the loop the body runs.
template <class Body>
decltype(auto) withMode(BlendMode mode, Body&& body) {
  using M = BlendMode;
  switch (mode) {
#define LUMATEL_MODE_CASE(name) \
  case M::name:                 \
    return std::forward<Body>(body)(std::integral_constant<M, M::name>{});
    LUMATEL_MODE_CASE(normal)
    LUMATEL_MODE_CASE(multiply)
    LUMATEL_MODE_CASE(screen)
    LUMATEL_MODE_CASE(overlay)
    LUMATEL_MODE_CASE(darken)
    LUMATEL_MODE_CASE(lighten)
    LUMATEL_MODE_CASE(colorDodge)
    LUMATEL_MODE_CASE(colorBurn)
    LUMATEL_MODE_CASE(hardLight)
    LUMATEL_MODE_CASE(softLight)
    LUMATEL_MODE_CASE(difference)
    LUMATEL_MODE_CASE(exclusion)
    LUMATEL_MODE_CASE(add)
    LUMATEL_MODE_CASE(subtract)
    LUMATEL_MODE_CASE(linearBurn)
    LUMATEL_MODE_CASE(hue)
    LUMATEL_MODE_CASE(saturation)
    LUMATEL_MODE_CASE(color)
    LUMATEL_MODE_CASE(luminosity)
#undef LUMATEL_MODE_CASE
  }
  return std::forward<Body>(body)(std::integral_constant<M, M::normal>{});
}

// ---- The mix function --------------------------------------------------------------------

template <class V>
struct Color {
  V r, g, b;
};

// One channel of a separable mode: backdrop b, source s.
template <BlendMode M, class V>
[[gnu::always_inline]] inline V mixChannel(V b, V s) {
  using enum BlendMode;
  [[maybe_unused]] const V zero = splat<V>(0.0f), one = splat<V>(1.0f);
  if constexpr (M == normal) {
    return s;
  } else if constexpr (M == multiply) {
    return b * s;
  } else if constexpr (M == screen) {
    return (b + s) - b * s;
  } else if constexpr (M == overlay) {
    const V t = (b + b) - 1.0f;
    return select(b <= 0.5f, (s + s) * b, (t + s) - t * s);
  } else if constexpr (M == darken) {
    return minOf(b, s);
  } else if constexpr (M == lighten) {
    return maxOf(b, s);
  } else if constexpr (M == colorDodge) {
    return select(b <= 0.0f, zero, select(s >= 1.0f, one, minOf(one, b / (1.0f - s))));
  } else if constexpr (M == colorBurn) {
    return select(b >= 1.0f, one, select(s <= 0.0f, zero, 1.0f - minOf(one, (1.0f - b) / s)));
  } else if constexpr (M == hardLight) {
    const V t = (s + s) - 1.0f;
    return select(s <= 0.5f, (b + b) * s, (t + b) - t * b);
  } else if constexpr (M == softLight) {
    const V d = select(b <= 0.25f, ((16.0f * b - 12.0f) * b + 4.0f) * b, squareRoot(b));
    return select(s <= 0.5f, b - ((1.0f - (s + s)) * b) * (1.0f - b),
                  (d - b) * ((s + s) - 1.0f) + b);
  } else if constexpr (M == difference) {
    const V d = b - s;
    return select(d < 0.0f, -d, d);
  } else if constexpr (M == exclusion) {
    return (b + s) - (b + b) * s;
  } else if constexpr (M == add) {
    return minOf(one, b + s);
  } else if constexpr (M == subtract) {
    return maxOf(zero, b - s);
  } else {
    static_assert(M == linearBurn, "not a separable mode");
    return maxOf(zero, (b + s) - 1.0f);
  }
}

template <class V>
[[gnu::always_inline]] inline V lum(const Color<V>& c) {
  return (0.3f * c.r + 0.59f * c.g) + 0.11f * c.b;
}
template <class V>
[[gnu::always_inline]] inline V minChannel(const Color<V>& c) {
  return minOf(minOf(c.r, c.g), c.b);
}
template <class V>
[[gnu::always_inline]] inline V maxChannel(const Color<V>& c) {
  return maxOf(maxOf(c.r, c.g), c.b);
}
template <class V>
[[gnu::always_inline]] inline V sat(const Color<V>& c) {
  return maxChannel(c) - minChannel(c);
}

// Every channel moved toward l by the factor numerator / denominator. Only colours outside
// 0...1 can make the denominator 0 or the factor overflow; such a colour becomes the grey of
// its luminance, so no channel turns into a NaN.
template <class V>
[[gnu::always_inline]] inline Color<V> squeezeToward(const Color<V>& c, V l, V numerator,
                                                     V denominator) {
  const V f = numerator / denominator;
  const auto sound = both(denominator > 0.0f, isFinite(f));
  return {select(sound, (c.r - l) * f + l, l), select(sound, (c.g - l) * f + l, l),
          select(sound, (c.b - l) * f + l, l)};
}

// Most colours need neither correction; the divisions are skipped when no lane does.
template <class V>
[[gnu::always_inline]] inline Color<V> clipColor(const Color<V>& c) {
  const V l = lum(c), n = minChannel(c), x = maxChannel(c);
  Color<V> out = c;
  const auto low = n < 0.0f;
  if (anyLane(low)) {
    const Color<V> lowered = squeezeToward(c, l, l, l - n);
    out = {select(low, lowered.r, c.r), select(low, lowered.g, c.g), select(low, lowered.b, c.b)};
  }
  const auto high = x > 1.0f;
  if (anyLane(high)) {
    const Color<V> raised = squeezeToward(out, l, 1.0f - l, x - l);
    out = {select(high, raised.r, out.r), select(high, raised.g, out.g),
           select(high, raised.b, out.b)};
  }
  return out;
}

template <class V>
[[gnu::always_inline]] inline Color<V> setLum(const Color<V>& c, V l) {
  const V d = l - lum(c);
  return clipColor(Color<V>{c.r + d, c.g + d, c.b + d});
}

// SetSat with the channels ordered by a stable ascending sort: among equal smallest values the
// earliest channel is the minimum, among equal largest values the latest is the maximum.
template <class V>
[[gnu::always_inline]] inline Color<V> setSat(const Color<V>& c, V s) {
  const auto rMin = both(c.r <= c.g, c.r <= c.b);
  const auto gMin = both(invert(rMin), c.g <= c.b);
  const auto bMax = both(c.b >= c.r, c.b >= c.g);
  const auto gMax = both(invert(bMax), c.g >= c.r);
  const auto rMax = neither(bMax, gMax);
  const auto rMid = neither(rMin, rMax);
  const auto gMid = neither(gMin, gMax);
  const V low = select(rMin, c.r, select(gMin, c.g, c.b));
  const V high = select(bMax, c.b, select(gMax, c.g, c.r));
  const V mid = select(rMid, c.r, select(gMid, c.g, c.b));
  const auto spread = high > low;
  const V zero = splat<V>(0.0f);
  const V newMid = select(spread, ((mid - low) * s) / (high - low), zero);
  const V newMax = select(spread, s, zero);
  const auto bMin = neither(rMin, gMin);
  return {select(rMin, zero, select(rMax, newMax, newMid)),
          select(gMin, zero, select(gMax, newMax, newMid)),
          select(bMin, zero, select(bMax, newMax, newMid))};
}

// The mixed colour B of a mode for the straight backdrop and source colours.
template <BlendMode M, class V>
[[gnu::always_inline]] inline Color<V> mix(const Color<V>& cb, const Color<V>& cs) {
  using enum BlendMode;
  if constexpr (M == hue) {
    return setLum(setSat(cs, sat(cb)), lum(cb));
  } else if constexpr (M == saturation) {
    return setLum(setSat(cb, sat(cs)), lum(cb));
  } else if constexpr (M == color) {
    return setLum(cs, lum(cb));
  } else if constexpr (M == luminosity) {
    return setLum(cb, lum(cs));
  } else {
    return {mixChannel<M>(cb.r, cs.r), mixChannel<M>(cb.g, cs.g), mixChannel<M>(cb.b, cs.b)};
  }
}

// ---- Pixel compositing -------------------------------------------------------------------

template <class V>
struct Pixel {
  V r, g, b, a;
};

template <class V, class Mask>
[[gnu::always_inline]] inline Pixel<V> selectPixel(Mask mask, const Pixel<V>& a,
                                                   const Pixel<V>& b) {
  return {select(mask, a.r, b.r), select(mask, a.g, b.g), select(mask, a.b, b.b),
          select(mask, a.a, b.a)};
}

// The straight colour of a premultiplied pixel, unclamped. Dividing by an alpha of exactly 1
// changes nothing, so opaque pixels, the common case, skip the division.
template <class V>
[[gnu::always_inline]] inline Color<V> unpremultiplied(const Pixel<V>& p) {
  if (!anyLane(p.a != 1.0f)) return {p.r, p.g, p.b};
  return {p.r / p.a, p.g / p.a, p.b / p.a};
}

// The premultiplied source composited onto the premultiplied accumulator pixel, over it or
// atop it. A lane whose source alpha is not greater than 0 keeps the accumulator.
template <BlendMode M, bool Atop, class V>
[[gnu::always_inline]] inline Pixel<V> composite(const Pixel<V>& acc, const Pixel<V>& src) {
  const V inverse = 1.0f - src.a;
  Pixel<V> out;
  if constexpr (M == BlendMode::normal) {
    if constexpr (Atop) {
      out = {inverse * acc.r + src.r * acc.a, inverse * acc.g + src.g * acc.a,
             inverse * acc.b + src.b * acc.a, acc.a};
    } else {
      out = {acc.r * inverse + src.r, acc.g * inverse + src.g, acc.b * inverse + src.b,
             acc.a * inverse + src.a};
    }
  } else {
    const Color<V> cb = unpremultiplied(acc);
    const Color<V> cs = unpremultiplied(src);
    const Color<V> mixed = mix<M>(cb, cs);
    const V k = acc.a * src.a;
    const auto backdrop = acc.a > 0.0f;
    if constexpr (Atop) {
      out = {inverse * acc.r + k * mixed.r, inverse * acc.g + k * mixed.g,
             inverse * acc.b + k * mixed.b, acc.a};
      out = selectPixel(backdrop, out, acc);
    } else {
      const V outside = 1.0f - acc.a;
      out = {(inverse * acc.r + outside * src.r) + k * mixed.r,
             (inverse * acc.g + outside * src.g) + k * mixed.g,
             (inverse * acc.b + outside * src.b) + k * mixed.b, src.a + acc.a * inverse};
      out = selectPixel(backdrop, out, src);
    }
  }
  return selectPixel(src.a > 0.0f, out, acc);
}

// A source pixel's straight colour moved the fraction t of the way toward the tint colour;
// alpha stays.
template <class V>
[[gnu::always_inline]] inline Pixel<V> tinted(const Pixel<V>& s, float tr, float tg, float tb,
                                              float t) {
  return {s.r + t * (s.a * tr - s.r), s.g + t * (s.a * tg - s.g), s.b + t * (s.a * tb - s.b), s.a};
}

}  // namespace
}  // namespace lumatel::blendlanes
