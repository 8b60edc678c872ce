// The settings of a fill layer: a solid colour, a linear or radial gradient, or a pattern.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/RGBA.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class FillKind { solid, linearGradient, radialGradient, pattern };
enum class PatternKind { checker, stripes, dots, grid };

template <>
struct EnumNames<FillKind> {
  static constexpr std::array<std::string_view, 4> names{"solid", "linearGradient",
                                                         "radialGradient", "pattern"};
};
template <>
struct EnumNames<PatternKind> {
  static constexpr std::array<std::string_view, 4> names{"checker", "stripes", "dots", "grid"};
};

struct FillSpec {
  FillKind kind;
  RGBA color1{0.2, 0.45, 0.9, 1};
  RGBA color2{1, 1, 1, 1};
  double angle = 90;     // degrees: 0 runs to the right, 90 downward
  double centerX = 0.5;  // fraction of the canvas width
  double centerY = 0.5;  // fraction of the canvas height
  double radius = 0.5;   // fraction of the longer canvas side
  PatternKind pattern = PatternKind::checker;
  double scale = 32;  // pattern cell size in pixels
  bool reverse = false;

  explicit FillSpec(FillKind fillKind) : kind(fillKind) {}

  // Every field, in field order; NaN equals nothing.
  friend bool operator==(const FillSpec&, const FillSpec&) = default;

  Json toJson() const;
  // Every key required; extra keys are ignored.
  static FillSpec fromJson(const Json& json);
};

}  // namespace lumatel
