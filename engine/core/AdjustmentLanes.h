// The per-pixel formulas of the compiled adjustments written once over a lane type: a single
// float for apply() and apply8(), or a vector of floats holding one pixel per lane for the
// buffer loops. Every branch of the scalar form is a choice between lanes here, both sides
// computed and one kept, so each lane takes exactly the operations a single float takes and
// the bytes agree to the bit.
//
// Internal to engine/core, with BlendLanes.h's conventions: internal linkage throughout, and a
// source that wants the vector lanes defines LUMATEL_KERNEL_LANES and includes this header
// after every other one it uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/AdjustmentTerms.h"
#include "engine/core/BlendLanes.h"

namespace lumatel::adjustlanes {
namespace {

using blendlanes::both;
using blendlanes::invert;
using blendlanes::maxOf;
using blendlanes::minOf;
using blendlanes::select;
using blendlanes::splat;

// ---- What the lane types add to BlendLanes ----------------------------------------------

// The 32-bit integers of the same lanes.
template <class V>
struct LaneTypes;
template <>
struct LaneTypes<float> {
  using Int = int;
};

// The lanes' floats as doubles, in parts of a register's width each: a single double for a
// single float, two halves for the vector lanes. One vector of doubles as wide as the float
// lanes would span two of the instruction set's registers, which GCC lowers through memory.
template <class V>
struct DoubleParts;
template <>
struct DoubleParts<float> {
  using Part = double;
  static constexpr int kCount = 1;
  static void widen(float x, double* parts) { parts[0] = x; }
  static float narrow(const double* parts) { return static_cast<float>(parts[0]); }
};

[[maybe_unused]] inline int select(bool mask, int a, int b) { return mask ? a : b; }
[[maybe_unused]] inline int toInt(float x) { return static_cast<int>(x); }
[[maybe_unused]] inline float toFloat(int x) { return static_cast<float>(x); }
[[maybe_unused]] inline float floorOf(float x) { return std::floor(x); }
[[maybe_unused]] inline float lookUp(const float* table, int i) { return table[i]; }

#ifdef LUMATEL_KERNEL_LANES
using blendlanes::kLanes;
using blendlanes::LaneF;
using blendlanes::LaneI;

template <>
struct LaneTypes<LaneF> {
  using Int = LaneI;
};

template <>
struct DoubleParts<LaneF> {
  typedef float HalfF __attribute__((vector_size(kLanes * 2)));
  typedef double Part __attribute__((vector_size(kLanes * 4)));
  static constexpr int kCount = 2;
  // The conversions are written with the instruction set's own where it has them: GCC takes
  // a conversion between vectors of different widths through memory.
  [[gnu::always_inline]] static void widen(LaneF x, Part* parts) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
    // The masked forms with zeros for unset: GCC warns of the plain ones' undefined sources.
    const __m512d v = _mm512_castps_pd(reinterpret_cast<__m512>(x));
    const __m256 low = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, v, 0));
    const __m256 high = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, v, 1));
    parts[0] = reinterpret_cast<Part>(_mm512_maskz_cvtps_pd(0xFF, low));
    parts[1] = reinterpret_cast<Part>(_mm512_maskz_cvtps_pd(0xFF, high));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
    const __m256 v = reinterpret_cast<__m256>(x);
    parts[0] = reinterpret_cast<Part>(_mm256_cvtps_pd(_mm256_castps256_ps128(v)));
    parts[1] = reinterpret_cast<Part>(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
#elif LUMATEL_KERNEL_LANES == 4 && defined(__x86_64__)
    const __m128 v = reinterpret_cast<__m128>(x);
    parts[0] = reinterpret_cast<Part>(_mm_cvtps_pd(v));
    parts[1] = reinterpret_cast<Part>(_mm_cvtps_pd(_mm_movehl_ps(v, v)));
#else
    HalfF low, high;
    std::memcpy(&low, &x, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&x) + sizeof low, sizeof high);
    parts[0] = __builtin_convertvector(low, Part);
    parts[1] = __builtin_convertvector(high, Part);
#endif
  }
  [[gnu::always_inline]] static LaneF narrow(const Part* parts) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
    const __m256 low = _mm512_maskz_cvtpd_ps(0xFF, reinterpret_cast<__m512d>(parts[0]));
    const __m256 high = _mm512_maskz_cvtpd_ps(0xFF, reinterpret_cast<__m512d>(parts[1]));
    const __m512d zeros = _mm512_setzero_pd();
    const __m512d lowPart = _mm512_maskz_insertf64x4(0xFF, zeros, _mm256_castps_pd(low), 0);
    return reinterpret_cast<LaneF>(
        _mm512_castpd_ps(_mm512_maskz_insertf64x4(0xFF, lowPart, _mm256_castps_pd(high), 1)));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
    const __m128 low = _mm256_cvtpd_ps(reinterpret_cast<__m256d>(parts[0]));
    const __m128 high = _mm256_cvtpd_ps(reinterpret_cast<__m256d>(parts[1]));
    return reinterpret_cast<LaneF>(_mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1));
#elif LUMATEL_KERNEL_LANES == 4 && defined(__x86_64__)
    const __m128 low = _mm_cvtpd_ps(reinterpret_cast<__m128d>(parts[0]));
    const __m128 high = _mm_cvtpd_ps(reinterpret_cast<__m128d>(parts[1]));
    return reinterpret_cast<LaneF>(_mm_movelh_ps(low, high));
#else
    const HalfF low = __builtin_convertvector(parts[0], HalfF);
    const HalfF high = __builtin_convertvector(parts[1], HalfF);
    LaneF x;
    std::memcpy(&x, &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(&x) + sizeof low, &high, sizeof high);
    return x;
#endif
  }
};

// Truncation toward zero; the callers keep every lane within the range of an int.
[[maybe_unused]] inline LaneI toInt(LaneF x) { return __builtin_convertvector(x, LaneI); }
[[maybe_unused]] inline LaneF toFloat(LaneI x) { return __builtin_convertvector(x, LaneF); }

// std::floor in every lane, signed zeros, NaN and values too large to hold a fraction
// included: those come back as they are. The rounding instruction where the set has one.
[[maybe_unused]] inline LaneF floorOf(LaneF x) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(_mm512_maskz_roundscale_ps(
      0xFFFF, reinterpret_cast<__m512>(x), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(
      _mm256_round_ps(reinterpret_cast<__m256>(x), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
#else
  const LaneF zero = splat<LaneF>(0.0f), one = splat<LaneF>(1.0f);
  const LaneI small = select(x < 0.0f, -x, x) < 8388608.0f;  // below 2^23
  const LaneF whole = toFloat(toInt(select(small, x, zero)));
  const LaneF floored = whole - select(whole > x, one, zero);
  return select(both(small, x != 0.0f), floored, x);
#endif
}

// One table entry per lane: a gather where the instruction set has one.
[[maybe_unused]] inline LaneF lookUp(const float* table, LaneI i) {
#if LUMATEL_KERNEL_LANES == 16 && defined(__x86_64__)
  // The masked form with a source of zeros: GCC takes the plain one's source for unset.
  return reinterpret_cast<LaneF>(_mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF,
                                                          reinterpret_cast<__m512i>(i), table, 4));
#elif LUMATEL_KERNEL_LANES == 8 && defined(__x86_64__)
  return reinterpret_cast<LaneF>(_mm256_i32gather_ps(table, reinterpret_cast<__m256i>(i), 4));
#else
  LaneF out;
  for (int lane = 0; lane < kLanes; ++lane) out[lane] = table[i[lane]];
  return out;
#endif
}
#endif

template <class V>
using IntOf = typename LaneTypes<V>::Int;

// ---- Shared steps --------------------------------------------------------------------------

template <class V>
struct Rgb {
  V r, g, b;
};

// 0 below 0 and for NaN, 1 above 1.
template <class V>
[[gnu::always_inline]] inline V clamp01(V v) {
  return blendlanes::lowerOf(blendlanes::higherOf(v, splat<V>(0.0f)), splat<V>(1.0f));
}

template <class V>
[[gnu::always_inline]] inline V luminance(V r, V g, V b) {
  return 0.3f * r + 0.59f * g + 0.11f * b;
}

// The hue-to-channel step of hslToRgb: the hue (in turns) is wrapped once into 0...1. Below is
// false when the caller knows t is never below 0, Above when it is never above 1: those
// wraps would change nothing.
template <bool Below = true, bool Above = true, class V>
[[gnu::always_inline]] inline V hueToChannel(V p, V q, V t) {
  if constexpr (Below) t = select(t < 0.0f, t + 1.0f, t);
  if constexpr (Above) t = select(t > 1.0f, t - 1.0f, t);
  constexpr float kSixth = 1.0f / 6.0f;
  constexpr float kTwoThirds = 2.0f / 3.0f;
  const V rising = p + (q - p) * 6.0f * t;
  const V falling = p + (q - p) * (kTwoThirds - t) * 6.0f;
  return select(t < kSixth, rising, select(t < 0.5f, q, select(t < kTwoThirds, falling, p)));
}

// Hue in turns, saturation and lightness to red, green and blue; no saturation gives grey.
// Wrapped says the hue lies within 0...1 (or is not a number): h + 1/3 is then never below 0,
// h never outside 0...1 and h - 1/3 never above 1, so those wraps are left out.
template <bool Wrapped = false, class V>
[[gnu::always_inline]] inline Rgb<V> hslToRgb(V h, V s, V l) {
  const V q = select(l < 0.5f, l * (1.0f + s), l + s - l * s);
  const V p = 2.0f * l - q;
  constexpr float kThird = 1.0f / 3.0f;
  const auto grey = s <= 0.0f;
  return {select(grey, l, hueToChannel<!Wrapped, true>(p, q, h + kThird)),
          select(grey, l, hueToChannel<!Wrapped, !Wrapped>(p, q, h)),
          select(grey, l, hueToChannel<true, !Wrapped>(p, q, h - kThird))};
}

// One interpolated read of a 1024-entry table; below 0 (or NaN) reads the first entry, above 1
// the last.
template <class V>
[[gnu::always_inline]] inline V readTable(const float* table, V v) {
  constexpr int kLast = adjust::kTableSize - 1;
  const V x = select(v >= 0.0f, 1023.0f * select(v < 1.0f, v, splat<V>(1.0f)), splat<V>(0.0f));
  const IntOf<V> i = toInt(x);
  const auto last = i >= kLast;
  const IntOf<V> at = select(last, IntOf<V>{} + (kLast - 1), i);
  const V low = lookUp(table, at);
  const V high = lookUp(table, at + 1);
  return select(last, splat<V>(table[kLast]), low + (high - low) * (x - toFloat(i)));
}

// The gradient entry of a luminance: min(L, 1) x 255 rounded half up; 0 below 0 or for NaN.
template <class V>
[[gnu::always_inline]] inline IntOf<V> gradientIndex(V y) {
  return toInt(
      select(y >= 0.0f, select(y < 1.0f, y, splat<V>(1.0f)) * 255.0f + 0.5f, splat<V>(0.0f)));
}

// ---- One formula per kind ------------------------------------------------------------------

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::IdentityTerms&, V&, V&, V&) {}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::TableTerms& t, V& r, V& g, V& b) {
  r = readTable(t.r, r);
  g = readTable(t.g, g);
  b = readTable(t.b, b);
}

// Hue/saturation in two steps, so that the buffer loops can run the first over a strip of
// blocks before the second: the chain through both is long enough to stall the processor's
// window on a single block. The first gives the shifted hue, the scaled saturation and the
// lightness; the last turns them into colour.
template <class V>
struct ShiftedHsl {
  V h, s, l;
};

template <class V>
[[gnu::always_inline]] inline ShiftedHsl<V> firstStep(const adjust::HueSaturationTerms& t, V r, V g,
                                                      V b) {
  const V zero = splat<V>(0.0f);
  const V mx = maxOf(r, maxOf(g, b));
  const V mn = minOf(r, minOf(g, b));
  const V l = (mx + mn) / 2.0f;
  const V d = mx - mn;
  const auto chromatic = mx != mn;
  // Each lane divides only by the divisor its case picks, as the scalar branches do.
  V s = select(chromatic, d / select(l > 0.5f, 2.0f - mx - mn, mx + mn), zero);
  const auto redLargest = mx == r, greenLargest = mx == g;
  const V difference = select(redLargest, g - b, select(greenLargest, b - r, r - g));
  const V sector = select(redLargest, select(g < b, splat<V>(6.0f), zero),
                          select(greenLargest, splat<V>(2.0f), splat<V>(4.0f)));
  const V h = select(chromatic, (difference / d + sector) / 6.0f, zero);
  V shifted = t.hueTurns + h;
  // x - floor(x) lies within 0...1 for every finite x (and is not a number otherwise).
  shifted = shifted - floorOf(shifted);
  s = t.saturation >= 0 ? s * (1.0f + 2.0f * t.saturation) : s * (1.0f + t.saturation);
  s = blendlanes::lowerOf(splat<V>(1.0f), s);  // s > 1 ? 1 : s
  return {shifted, s, l};
}

template <class V>
[[gnu::always_inline]] inline void lastStep(const adjust::HueSaturationTerms& t,
                                            const ShiftedHsl<V>& hsl, V& r, V& g, V& b) {
  const Rgb<V> c = hslToRgb<true>(hsl.h, hsl.s, hsl.l);
  r = c.r;
  g = c.g;
  b = c.b;
  if (t.lightness > 0) {
    r = r + (1.0f - r) * t.lightness;
    g = g + (1.0f - g) * t.lightness;
    b = b + (1.0f - b) * t.lightness;
  } else if (t.lightness < 0) {
    r = r * (1.0f + t.lightness);
    g = g * (1.0f + t.lightness);
    b = b * (1.0f + t.lightness);
  }
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::HueSaturationTerms& t, V& r, V& g, V& b) {
  lastStep(t, firstStep(t, r, g, b), r, g, b);
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::ColorizeTerms& t, V& r, V& g, V& b) {
  V l = (maxOf(r, maxOf(g, b)) + minOf(r, minOf(g, b))) / 2.0f;
  if (t.lightness > 0) {
    l = l + t.lightness * (1.0f - l);
  } else if (t.lightness < 0) {
    l = l * (1.0f + t.lightness);
  }
  if (t.saturation <= 0) {
    r = g = b = l;
    return;
  }
  const Rgb<V> c = hslToRgb(splat<V>(t.hueTurns), splat<V>(t.saturation), l);
  r = c.r;
  g = c.g;
  b = c.b;
}

// Colour balance in three steps, for the same reason as hue/saturation's: the luminance and
// the tonal weights, the shift of each channel, and the shifted colour.
template <class V>
struct BalanceWeights {
  V y, ws, wm, wh;
};

template <class V>
struct BalanceShifts {
  V y;
  V shift[3];
};

template <class V>
[[gnu::always_inline]] inline BalanceWeights<V> firstStep(const adjust::ColorBalanceTerms&, V r,
                                                          V g, V b) {
  const V y = luminance(r, g, b);
  const V ws = (1.0f - y) * (1.0f - y);
  const V wh = y * y;
  return {y, ws, maxOf(splat<V>(0.0f), 1.0f - ws - wh), wh};
}

// The terms of the tonal rows set in Rows (bit 0 shadows, 1 midtones, 2 highlights) summed.
template <int Rows, class V>
[[gnu::always_inline]] inline BalanceShifts<V> shiftsOf(const adjust::ColorBalanceTerms& t,
                                                        const BalanceWeights<V>& w) {
  BalanceShifts<V> out;
  out.y = w.y;
  // The shifts are summed in doubles, part by part of the lanes.
  using Parts = DoubleParts<V>;
  using Part = typename Parts::Part;
  constexpr int kParts = Parts::kCount;
  constexpr auto summedRow = [](int row) { return ((Rows >> row) & 1) != 0; };
  Part weights[3][kParts];
  if constexpr (summedRow(0)) Parts::widen(w.ws, weights[0]);
  if constexpr (summedRow(1)) Parts::widen(w.wm, weights[1]);
  if constexpr (summedRow(2)) Parts::widen(w.wh, weights[2]);
  // A term whose percentage is 0 adds a zero, and the sum of the other terms stays as it is:
  // only the sign of a zero sum could differ, and a shift of either zero gives its channel the
  // same clamped value, so no later step sees it. So each sum adds all three terms, without a
  // branch per term, whose paths GCC would multiply. A single colour may be infinite, and its
  // weight times a zero percentage not a number: there the term is a plain zero. The lanes hold
  // colours of bytes, all finite. A channel whose percentages are all 0 is left out, and so,
  // by the same token, may a row whose percentages are all 0. The sum / 100 × 0.5 of the
  // formula is the sum / 200: halving is exact.
  V* shift = out.shift;
  for (int k = 0; k < 3; ++k) {
    shift[k] = splat<V>(0.0f);
    if (!t.summed[k]) continue;
    Part sums[kParts];
    for (int part = 0; part < kParts; ++part) {
      Part sum{};
      bool first = true;
      for (int row = 0; row < 3; ++row) {
        if (!summedRow(row)) continue;
        const double percentage = t.balance[row][k];
        Part term = percentage * weights[row][part];
        if constexpr (kParts == 1) term = percentage == 0.0 ? 0.0 : term;
        sum = first ? term : sum + term;
        first = false;
      }
      sums[part] = sum / 200.0;
    }
    shift[k] = Parts::narrow(sums);
  }
  return out;
}

template <class V>
[[gnu::always_inline]] inline BalanceShifts<V> nextStep(const adjust::ColorBalanceTerms& t,
                                                        const BalanceWeights<V>& w) {
  return shiftsOf<0b111>(t, w);
}

// Colour balance whose percentages are all 0 outside the tonal rows set in Rows: the buffer
// loops sum only those rows' terms.
template <int Rows>
struct BalanceRows : adjust::ColorBalanceTerms {};

template <int Rows, class V>
[[gnu::always_inline]] inline BalanceShifts<V> nextStep(const BalanceRows<Rows>& t,
                                                        const BalanceWeights<V>& w) {
  return shiftsOf<Rows>(t, w);
}

// The tonal rows holding a percentage other than 0 in a summed channel, as BalanceRows counts
// them.
[[maybe_unused]] inline int summedRows(const adjust::ColorBalanceTerms& t) {
  int rows = 0;
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 3; ++k) {
      if (t.summed[k] && t.balance[row][k] != 0.0) rows |= 1 << row;
    }
  }
  return rows;
}

template <class V>
[[gnu::always_inline]] inline void lastStep(const adjust::ColorBalanceTerms& t,
                                            const BalanceShifts<V>& shifts, V& r, V& g, V& b) {
  const V y = shifts.y;
  const V* shift = shifts.shift;
  r = clamp01(r + shift[0]);
  g = clamp01(g + shift[1]);
  b = clamp01(b + shift[2]);
  if (t.preserveLuminosity) {
    const V delta = y - luminance(r, g, b);
    r = clamp01(r + delta);
    g = clamp01(g + delta);
    b = clamp01(b + delta);
  }
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::ColorBalanceTerms& t, V& r, V& g, V& b) {
  lastStep(t, nextStep(t, firstStep(t, r, g, b)), r, g, b);
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::VibranceTerms& t, V& r, V& g, V& b) {
  const V y = luminance(r, g, b);
  const V mx = maxOf(r, maxOf(g, b));
  const V mn = minOf(r, minOf(g, b));
  const V factor =
      t.vibrance >= 0 ? 1.0f + (1.0f - (mx - mn)) * t.vibrance * 1.5f : splat<V>(1.0f + t.vibrance);
  r = clamp01((r - y) * factor + y);
  g = clamp01((g - y) * factor + y);
  b = clamp01((b - y) * factor + y);
  r = clamp01((r - y) * t.saturation + y);
  g = clamp01((g - y) * t.saturation + y);
  b = clamp01((b - y) * t.saturation + y);
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::BlackWhiteTerms& t, V& r, V& g, V& b) {
  enum { reds, yellows, greens, cyans, blues, magentas };
  const auto weight = [&](int k) { return splat<V>(t.weights[k]); };
  // The largest channel picks the primary weight, red first, then green, then blue.
  const auto redLargest = both(r >= g, r >= b);
  const auto greenLargest = both(invert(redLargest), both(g >= r, g >= b));
  const V primary =
      select(redLargest, weight(reds), select(greenLargest, weight(greens), weight(blues)));
  const V secondary = select(redLargest, select(g >= b, weight(yellows), weight(magentas)),
                             select(greenLargest, select(r >= b, weight(yellows), weight(cyans)),
                                    select(r >= g, weight(magentas), weight(cyans))));
  const V mx = maxOf(r, maxOf(g, b));
  const V mn = minOf(r, minOf(g, b));
  const V mid = r + g + b - mx - mn;
  const V grey = clamp01(mn + (mid - mn) * secondary + (mx - mid) * primary);
  if (!t.tint || t.tintSaturation <= 0) {
    r = g = b = grey;
    return;
  }
  const Rgb<V> c = hslToRgb(splat<V>(t.tintHueTurns), splat<V>(t.tintSaturation), grey);
  r = c.r;
  g = c.g;
  b = c.b;
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::PhotoFilterTerms& t, V& r, V& g, V& b) {
  const V y = luminance(r, g, b);
  r = clamp01(r + (t.fr * r - r) * t.density * 1.6f);
  g = clamp01(g + (t.fg * g - g) * t.density * 1.6f);
  b = clamp01(b + (t.fb * b - b) * t.density * 1.6f);
  if (t.preserveLuminosity) {
    const V filtered = luminance(r, g, b);
    const auto visible = filtered > 0.0001f;
    const V ratio = y / filtered;
    r = select(visible, clamp01(r * ratio), r);
    g = select(visible, clamp01(g * ratio), g);
    b = select(visible, clamp01(b * ratio), b);
  }
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::GradientMapTerms& t, V& r, V& g, V& b) {
  const IntOf<V> i = gradientIndex(luminance(r, g, b));
  const float* entries = &t.gradient[0].r;
  static_assert(sizeof(RGBf) == 3 * sizeof(float));
  r = lookUp(entries, 3 * i);
  g = lookUp(entries, 3 * i + 1);
  b = lookUp(entries, 3 * i + 2);
}

template <class V>
[[gnu::always_inline]] inline void apply(const adjust::ThresholdTerms& t, V& r, V& g, V& b) {
  const V v = select(t.level <= 255.0f * luminance(r, g, b), splat<V>(1.0f), splat<V>(0.0f));
  r = v;
  g = v;
  b = v;
}

}  // namespace
}  // namespace lumatel::adjustlanes
