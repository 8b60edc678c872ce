// The look of the application's chrome: eleven colours and five gradients derived from the
// current theme each time they are read. Colours stay doubles (the theme's channels and an
// opacity) until they are painted, so mixed values compare exactly.
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QRectF>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/kit/QaroTheme.h"

namespace lumatel {

struct LookColor {
  double r = 0;
  double g = 0;
  double b = 0;
  double opacity = 1;

  static LookColor of(const RGB& rgb) { return {rgb.r, rgb.g, rgb.b, 1}; }
  // The same colour with its opacity multiplied by `factor`.
  LookColor operator*(double factor) const { return {r, g, b, opacity * factor}; }
  // Each channel clamped to 0...1 (NaN as 0) only here, on the way into a QColor.
  QColor color() const;

  friend bool operator==(const LookColor&, const LookColor&) = default;
};

// Stops from the top edge (0) to the bottom edge (1) of the shape a gradient fills.
struct LookGradient {
  std::vector<std::pair<double, LookColor>> stops;

  static LookGradient evenlySpaced(std::initializer_list<LookColor> colors);
  QGradientStops qtStops() const;
  // Top to bottom over `rect`.
  QLinearGradient over(const QRectF& rect) const;

  friend bool operator==(const LookGradient&, const LookGradient&) = default;
};

struct Look {
  LookColor bg;
  LookColor deep;
  LookColor panel;
  LookColor raised;
  LookColor metalHi;
  LookColor metalMid;
  LookColor metalLo;
  LookColor accent;
  LookColor text;
  LookColor dim;
  LookColor well;

  // The look of the current theme, built afresh on every call.
  static Look current();
  static Look of(const QaroTheme& theme);

  LookGradient chrome() const;
  LookGradient chromeSoft() const;
  LookGradient anodized() const;
  LookGradient rim() const;
  LookGradient accentGlow() const;
  // The outline of an unticked check box or switch: the dim colour, or where that stands out by
  // less than 3 : 1 from the window or a panel behind it, the text colour (or white or black).
  LookColor controlOutline() const;

  friend bool operator==(const Look&, const Look&) = default;
};

// Returns its argument unchanged: titles composed from the application's name go through it,
// so they are shown exactly as written.
inline QString qaPlain(const QString& text) { return text; }

}  // namespace lumatel
