// The record of an adjustment layer: its kind and the parameters of every kind (each kind reads
// only its own), with the small records inside it. Stored by field name; decoding is strict.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/AdjustmentType.h"
#include "engine/core/RGBA.h"
#include "platform/foundation/Json.h"

namespace lumatel {

// The levels of one channel on the 0...1 scale. No range is enforced here; the compiled
// program guards degenerate values where it uses them.
struct LevelsChannel {
  double inBlack = 0;
  double inWhite = 1;
  double gamma = 1;
  double outBlack = 0;
  double outWhite = 1;

  // Every field exactly at its default (a NaN anywhere makes it false).
  bool isIdentity() const;

  Json toJson() const;
  static LevelsChannel fromJson(const Json& json);

  friend bool operator==(const LevelsChannel&, const LevelsChannel&) = default;
};

// One control point of a tone curve; a curve's points may come in any order.
struct CurvePoint {
  double x = 0;
  double y = 0;

  constexpr CurvePoint() = default;
  constexpr CurvePoint(double input, double output) : x(input), y(output) {}

  Json toJson() const;
  static CurvePoint fromJson(const Json& json);

  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// One stop of a gradient map; only the colour's red, green and blue are used, its alpha is
// carried and stored.
struct GradientStop {
  double position = 0;
  RGBA color;

  constexpr GradientStop() = default;
  constexpr GradientStop(double at, const RGBA& c) : position(at), color(c) {}

  Json toJson() const;
  static GradientStop fromJson(const Json& json);

  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Every spec starts from the same defaults whatever its kind. The arrays have the shapes the
// program expects (four levels channels and curves: master, red, green, blue; three rows of
// three balance values: shadows, midtones, highlights by red, green, blue; six black & white
// weights: reds, yellows, greens, cyans, blues, magentas), but a stored spec may carry any
// lengths and keeps them unchanged.
struct AdjustmentSpec {
  AdjustmentType type;
  std::vector<LevelsChannel> levels = std::vector<LevelsChannel>(4);
  std::vector<std::vector<CurvePoint>> curves =
      std::vector<std::vector<CurvePoint>>(4, {{0, 0}, {1, 1}});
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  bool colorize = false;
  double colorizeHue = 30;
  double colorizeSaturation = 25;
  std::vector<std::vector<double>> balance =
      std::vector<std::vector<double>>(3, std::vector<double>(3, 0.0));
  bool preserveLuminosity = true;
  double vibrance = 0;
  double vibranceSaturation = 0;
  std::vector<double> bw{40, 60, 40, 60, 20, 80};
  bool bwTint = false;
  double bwTintHue = 35;
  double bwTintSaturation = 20;
  RGBA filterColor{0.925, 0.541, 0, 1};
  double density = 0.25;
  std::vector<GradientStop> stops{{0, RGBA::black}, {1, RGBA::white}};
  bool reverse = false;
  std::int64_t posterizeLevels = 4;
  double thresholdLevel = 128;
  double brightness = 0;
  double contrast = 0;
  double exposure = 0;
  double offset = 0;
  double gammaCorrection = 1;

  explicit AdjustmentSpec(AdjustmentType kind) : type(kind) {}

  // Every key is written; non-finite numbers are refused with JsonEncodeError.
  Json toJson() const;
  // Every key is required and type-checked; lengths and ranges are accepted as stored.
  static AdjustmentSpec fromJson(const Json& json);

  friend bool operator==(const AdjustmentSpec&, const AdjustmentSpec&) = default;
};

}  // namespace lumatel
