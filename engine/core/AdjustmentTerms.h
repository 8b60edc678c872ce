// What each kind of compiled adjustment reads, worked out once when the program is built:
// tables by pointer, parameters already scaled. Plain data, so that the pixel loops built for
// each instruction set can take them without the scalar formulas.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/RGBf.h"

namespace lumatel::adjust {

inline constexpr int kTableSize = 1024;

// 1 / 255 as a part of 16 significant bits, by which any byte multiplies exactly, and the rest:
// byte x kByteUnitHigh + byte x kByteUnitLow rounds to byte / 255 for every byte.
inline constexpr float kByteUnitHigh = 0x1.01p-8f;
inline constexpr float kByteUnitLow = 0x1.010102p-24f;
inline constexpr int kGradientSize = 256;

// Per channel: the result byte of every opaque input byte.
using OpaqueBytes = std::array<std::array<std::uint8_t, 256>, 3>;

// Per channel, row by alpha byte, column by colour byte: apply8's colour byte for that pair.
// Row 0 gives the colour byte back, as apply8 leaves a transparent pixel.
struct PixelBytes {
  std::array<std::array<std::uint8_t, 256 * 256>, 3> channels;
};

struct TableTerms {
  const float* r;
  const float* g;
  const float* b;
  const OpaqueBytes* opaque;  // apply8's results for alpha 255
  // apply8's results for every alpha, or none: the whole-buffer pass reads them for every
  // pixel when they are there.
  const PixelBytes* bytes = nullptr;
};

struct HueSaturationTerms {
  float hueTurns;    // hue / 360
  float saturation;  // saturation / 100
  float lightness;   // lightness / 100
};

struct ColorizeTerms {
  float hueTurns;    // colorizeHue / 360, not wrapped
  float saturation;  // colorizeSaturation / 100
  float lightness;   // lightness / 100
};

struct ColorBalanceTerms {
  // Rows shadows, midtones, highlights; columns red, green, blue; in percent.
  std::array<std::array<double, 3>, 3> balance;
  bool preserveLuminosity;
  // Per channel: true when its column holds a percentage other than 0.
  std::array<bool, 3> summed;
};

struct VibranceTerms {
  float vibrance;    // vibrance / 100
  float saturation;  // 1 + vibranceSaturation / 100
};

struct BlackWhiteTerms {
  // Reds, yellows, greens, cyans, blues, magentas, each bw / 100.
  std::array<float, 6> weights;
  bool tint;
  float tintHueTurns;    // bwTintHue / 360
  float tintSaturation;  // bwTintSaturation / 100
};

struct PhotoFilterTerms {
  float density;  // clamped to 0...1
  float fr;
  float fg;
  float fb;
  bool preserveLuminosity;
};

struct GradientMapTerms {
  const RGBf* gradient;
};

struct ThresholdTerms {
  float level;  // on the 0...255 scale
};

// The per-channel kinds whose tables are missing leave the colour as it is.
struct IdentityTerms {};

}  // namespace lumatel::adjust
