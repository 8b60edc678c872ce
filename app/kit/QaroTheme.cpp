/*
 * Turns hex numbers into colours, measures their luminance and contrast on the raw channels, and
 * clamps channels only when a QColor is made.
 */
#include "app/kit/QaroTheme.h"

#include <algorithm>
#include <cmath>

namespace lumatel {
namespace {

double linearChannel(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

RGB RGB::fromHex(std::uint32_t hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

double clampedChannel(double value) {
  // NaN is caught first because every comparison with it is false, so std::clamp would hand it
  // back.
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

QColor RGB::color() const {
  return QColor::fromRgbF(static_cast<float>(clampedChannel(r)),
                          static_cast<float>(clampedChannel(g)),
                          static_cast<float>(clampedChannel(b)), 1.0f);
}

double RGB::luminance() const {
  return (0.2126 * linearChannel(r) + 0.7152 * linearChannel(g)) + 0.0722 * linearChannel(b);
}

double RGB::contrast(const RGB& a, const RGB& b) {
  const double la = a.luminance(), lb = b.luminance();
  // The lighter colour goes on top, so the order of arguments does not matter: white against black
  // gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QaKitTheme QaroTheme::kitTheme() const {
  return {bg.color(),     text.color(),     dim.color(),        QColor::fromRgbF(1, 1, 1, 0.25f),
          accent.color(), panelTop.color(), panelBottom.color()};
}

}  // namespace lumatel
