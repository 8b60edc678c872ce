// The per-pixel functions of the compiled adjustments, one small value type per kind, each
// holding only what its formula reads (tables by pointer, parameters already scaled). They
// work on straight colour in 32-bit floats; the evaluation order is fixed, so every caller
// gets the same bits.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/RGBf.h"

namespace lumatel {

namespace adjust {

inline constexpr int kTableSize = 1024;
inline constexpr int kGradientSize = 256;

// 0 below 0 and for NaN, 1 above 1. Written as two selects, which compile to maxss/minss
// without a branch.
inline float clamp01(float v) {
  const float low = v > 0 ? v : 0.0f;
  return low < 1 ? low : 1.0f;
}

inline float luminance(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }

// The hue-to-channel step of hslToRgb: the hue (in turns) is wrapped once into 0...1.
inline float hueToChannel(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  constexpr float kSixth = 1.0f / 6.0f;
  constexpr float kTwoThirds = 2.0f / 3.0f;
  if (t < kSixth) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < kTwoThirds) return p + (q - p) * (kTwoThirds - t) * 6;
  return p;
}

// Hue in turns, saturation and lightness to red, green and blue; no saturation gives grey.
inline RGBf hslToRgb(float h, float s, float l) {
  if (s <= 0) return {l, l, l};
  const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
  const float p = 2 * l - q;
  constexpr float kThird = 1.0f / 3.0f;
  return {hueToChannel(p, q, h + kThird), hueToChannel(p, q, h), hueToChannel(p, q, h - kThird)};
}

// One interpolated read of a 1024-entry table; below 0 (or NaN) reads the first entry, above 1
// the last.
inline float readTable(const float* table, float v) {
  const float x = v >= 0 ? 1023 * (v < 1 ? v : 1.0f) : 0.0f;
  const int i = static_cast<int>(x);
  if (i >= kTableSize - 1) return table[kTableSize - 1];
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

struct TableKernel {
  const float* r;
  const float* g;
  const float* b;

  void operator()(float& red, float& green, float& blue) const {
    red = readTable(r, red);
    green = readTable(g, green);
    blue = readTable(b, blue);
  }
};

struct HueSaturationKernel {
  float hueTurns;    // hue / 360
  float saturation;  // saturation / 100
  float lightness;   // lightness / 100

  void operator()(float& r, float& g, float& b) const {
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float l = (mx + mn) / 2;
    float h = 0;
    float s = 0;
    if (mx != mn) {
      const float d = mx - mn;
      s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
      if (mx == r) {
        h = ((g - b) / d + (g < b ? 6.0f : 0.0f)) / 6;
      } else if (mx == g) {
        h = ((b - r) / d + 2) / 6;
      } else {
        h = ((r - g) / d + 4) / 6;
      }
    }
    float shifted = hueTurns + h;
    shifted = shifted - std::floor(shifted);
    s = saturation >= 0 ? s * (1 + 2 * saturation) : s * (1 + saturation);
    if (s > 1) s = 1;
    const RGBf c = s <= 0 ? RGBf{l, l, l} : hslToRgb(shifted, s, l);
    r = c.r;
    g = c.g;
    b = c.b;
    if (lightness > 0) {
      r = r + (1 - r) * lightness;
      g = g + (1 - g) * lightness;
      b = b + (1 - b) * lightness;
    } else if (lightness < 0) {
      r = r * (1 + lightness);
      g = g * (1 + lightness);
      b = b * (1 + lightness);
    }
  }
};

struct ColorizeKernel {
  float hueTurns;    // colorizeHue / 360, not wrapped
  float saturation;  // colorizeSaturation / 100
  float lightness;   // lightness / 100

  void operator()(float& r, float& g, float& b) const {
    float l = (std::max(r, std::max(g, b)) + std::min(r, std::min(g, b))) / 2;
    if (lightness > 0) {
      l = l + lightness * (1 - l);
    } else if (lightness < 0) {
      l = l * (1 + lightness);
    }
    const RGBf c = saturation <= 0 ? RGBf{l, l, l} : hslToRgb(hueTurns, saturation, l);
    r = c.r;
    g = c.g;
    b = c.b;
  }
};

struct ColorBalanceKernel {
  // Rows shadows, midtones, highlights; columns red, green, blue; in percent.
  std::array<std::array<double, 3>, 3> balance;
  bool preserveLuminosity;

  void operator()(float& r, float& g, float& b) const {
    const float y = luminance(r, g, b);
    const float ws = (1 - y) * (1 - y);
    const float wh = y * y;
    const float wm = std::max(0.0f, 1 - ws - wh);
    const auto shift = [&](int k) {
      return static_cast<float>((balance[0][k] * ws + balance[1][k] * wm + balance[2][k] * wh) /
                                100 * 0.5);
    };
    r = clamp01(r + shift(0));
    g = clamp01(g + shift(1));
    b = clamp01(b + shift(2));
    if (preserveLuminosity) {
      const float delta = y - luminance(r, g, b);
      r = clamp01(r + delta);
      g = clamp01(g + delta);
      b = clamp01(b + delta);
    }
  }
};

struct VibranceKernel {
  float vibrance;    // vibrance / 100
  float saturation;  // 1 + vibranceSaturation / 100

  void operator()(float& r, float& g, float& b) const {
    const float y = luminance(r, g, b);
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float factor = vibrance >= 0 ? 1 + (1 - (mx - mn)) * vibrance * 1.5f : 1 + vibrance;
    r = clamp01((r - y) * factor + y);
    g = clamp01((g - y) * factor + y);
    b = clamp01((b - y) * factor + y);
    r = clamp01((r - y) * saturation + y);
    g = clamp01((g - y) * saturation + y);
    b = clamp01((b - y) * saturation + y);
  }
};

struct BlackWhiteKernel {
  // Reds, yellows, greens, cyans, blues, magentas, each bw / 100.
  std::array<float, 6> weights;
  bool tint;
  float tintHueTurns;    // bwTintHue / 360
  float tintSaturation;  // bwTintSaturation / 100

  void operator()(float& r, float& g, float& b) const {
    enum { reds, yellows, greens, cyans, blues, magentas };
    float primary;
    float secondary;
    if (r >= g && r >= b) {
      primary = weights[reds];
      secondary = g >= b ? weights[yellows] : weights[magentas];
    } else if (g >= r && g >= b) {
      primary = weights[greens];
      secondary = r >= b ? weights[yellows] : weights[cyans];
    } else {
      primary = weights[blues];
      secondary = r >= g ? weights[magentas] : weights[cyans];
    }
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float mid = r + g + b - mx - mn;
    const float grey = clamp01(mn + (mid - mn) * secondary + (mx - mid) * primary);
    const RGBf c = !tint || tintSaturation <= 0 ? RGBf{grey, grey, grey}
                                                : hslToRgb(tintHueTurns, tintSaturation, grey);
    r = c.r;
    g = c.g;
    b = c.b;
  }
};

struct PhotoFilterKernel {
  float density;  // clamped to 0...1
  float fr;
  float fg;
  float fb;
  bool preserveLuminosity;

  void operator()(float& r, float& g, float& b) const {
    const float y = luminance(r, g, b);
    r = clamp01(r + (fr * r - r) * density * 1.6f);
    g = clamp01(g + (fg * g - g) * density * 1.6f);
    b = clamp01(b + (fb * b - b) * density * 1.6f);
    if (preserveLuminosity) {
      const float filtered = luminance(r, g, b);
      if (filtered > 0.0001f) {
        const float ratio = y / filtered;
        r = clamp01(r * ratio);
        g = clamp01(g * ratio);
        b = clamp01(b * ratio);
      }
    }
  }
};

// The gradient entry of a luminance: min(L, 1) x 255 rounded half up; 0 below 0 or for NaN.
inline int gradientIndex(float y) {
  if (!(y >= 0)) return 0;
  return static_cast<int>((y < 1 ? y : 1.0f) * 255 + 0.5f);
}

struct GradientMapKernel {
  const RGBf* gradient;

  void operator()(float& r, float& g, float& b) const {
    const RGBf& c = gradient[gradientIndex(luminance(r, g, b))];
    r = c.r;
    g = c.g;
    b = c.b;
  }
};

struct ThresholdKernel {
  float level;  // on the 0...255 scale

  void operator()(float& r, float& g, float& b) const {
    const float v = level <= 255 * luminance(r, g, b) ? 1.0f : 0.0f;
    r = v;
    g = v;
    b = v;
  }
};

// The per-channel kinds whose tables are missing leave the colour as it is.
struct IdentityKernel {
  void operator()(float&, float&, float&) const {}
};

}  // namespace adjust
}  // namespace lumatel
