// The colour inside layer, adjustment, fill, shape, text and effect settings: four
// components with straight alpha, stored as given (no clamping), interchangeable with a stored
// OmbrelColor.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/core/OmbrelColor.h"

namespace lumatel {

struct RGBA {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  constexpr RGBA() = default;
  constexpr RGBA(double red, double green, double blue, double alpha)
      : r(red), g(green), b(blue), a(alpha) {}
  constexpr explicit RGBA(const OmbrelColor& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}

  // The same components, clamped to 0...1.
  OmbrelColor ombrel() const { return OmbrelColor(r, g, b, a); }
  Color cgColor() const { return Color{ColorSpace::sRGB, r, g, b, a}; }

  static const RGBA black;
  static const RGBA white;

  Json toJson() const;
  static RGBA fromJson(const Json& json);

  friend bool operator==(const RGBA&, const RGBA&) = default;
};

inline constexpr RGBA RGBA::black{0, 0, 0, 1};
inline constexpr RGBA RGBA::white{1, 1, 1, 1};

}  // namespace lumatel

template <>
struct std::hash<lumatel::RGBA> {
  std::size_t operator()(const lumatel::RGBA& c) const noexcept {
    return lumatel::hashComponents(c.r, c.g, c.b, c.a);
  }
};
