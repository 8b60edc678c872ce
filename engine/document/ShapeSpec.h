// The settings of a vector shape layer: which outline, its box, fill, stroke and rotation.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/RGBA.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class ShapeKind { rectangle, roundedRectangle, ellipse, line, polygon, star, arrow };

template <>
struct EnumNames<ShapeKind> {
  static constexpr std::array<std::string_view, 7> names{
      "rectangle", "roundedRectangle", "ellipse", "line", "polygon", "star", "arrow"};
};

struct ShapeSpec {
  ShapeKind kind;
  double x = 0;
  double y = 0;
  double w = 100;  // may be negative: the box is normalised, a line keeps its direction
  double h = 100;
  double cornerRadius = 16;
  int sides = 6;  // corners of a polygon, points of a star
  bool fillEnabled = true;
  RGBA fillColor{0.25, 0.55, 0.95, 1};
  bool strokeEnabled = false;
  RGBA strokeColor{1, 1, 1, 1};
  double strokeWidth = 4;
  double rotation = 0;  // degrees, clockwise as the picture is seen, about the box's centre

  explicit ShapeSpec(ShapeKind shapeKind) : kind(shapeKind) {}

  friend bool operator==(const ShapeSpec&, const ShapeSpec&) = default;

  Json toJson() const;
  static ShapeSpec fromJson(const Json& json);
};

}  // namespace lumatel
