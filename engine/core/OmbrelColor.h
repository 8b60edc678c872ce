// The colour of brushes, fills, palettes and the painting document: four components in
// 0...1 with straight alpha, with byte, hexadecimal and hue-saturation-brightness forms.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ByteConversion.h"
#include "platform/graphics/Color.h"

namespace lumatel {

using Json = nlohmann::ordered_json;

struct Hsb {
  double h = 0;
  double s = 0;
  double b = 0;
};

struct OmbrelColor {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  constexpr OmbrelColor() = default;
  // Each component clamped to 0...1; NaN becomes 0. (Fields set directly are not clamped.)
  constexpr OmbrelColor(double red, double green, double blue, double alpha)
      : r(clamp(red)), g(clamp(green)), b(clamp(blue)), a(clamp(alpha)) {}

  static OmbrelColor fromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                               std::uint8_t alpha);
  // Three, six or eight hexadecimal digits with an optional leading '#' and blanks around
  // them; nothing for any other text.
  static std::optional<OmbrelColor> fromHex(std::string_view text);
  // From hue (wrapping into one turn), saturation, value and alpha.
  static OmbrelColor fromHSV(double h, double s, double v, double alpha);

  std::uint8_t r8() const { return unitToByte(r); }
  std::uint8_t g8() const { return unitToByte(g); }
  std::uint8_t b8() const { return unitToByte(b); }
  std::uint8_t a8() const { return unitToByte(a); }
  // "#RRGGBB" in upper case; alpha is not written.
  std::string hex() const;
  Hsb hsb() const;
  Color cgColor() const { return Color{ColorSpace::sRGB, r, g, b, a}; }

  static const OmbrelColor black;
  static const OmbrelColor white;
  static const OmbrelColor clear;

  Json toJson() const;
  // Values are kept as stored, without clamping.
  static OmbrelColor fromJson(const Json& json);

  friend bool operator==(const OmbrelColor&, const OmbrelColor&) = default;

 private:
  static constexpr double clamp(double v) { return v != v ? 0 : (v < 0 ? 0 : (v > 1 ? 1 : v)); }
};

inline constexpr OmbrelColor OmbrelColor::black{0, 0, 0, 1};
inline constexpr OmbrelColor OmbrelColor::white{1, 1, 1, 1};
inline constexpr OmbrelColor OmbrelColor::clear{0, 0, 0, 0};

// Hash of four components in order, negative zero hashing like zero.
std::size_t hashComponents(double r, double g, double b, double a);

}  // namespace lumatel

template <>
struct std::hash<lumatel::OmbrelColor> {
  std::size_t operator()(const lumatel::OmbrelColor& c) const noexcept {
    return lumatel::hashComponents(c.r, c.g, c.b, c.a);
  }
};
