// Shared helpers of the brush engine's tests: brushes with chosen parameters, one-row strokes
// and reading pixels back.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/RGBA8.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/StrokePoint.h"

namespace lumatel::brushtest {

// A brush with every parameter at its default, except pressure-size off so that test points
// need no pressure, then adjusted by `tweak`.
inline BrushSettings brush(BrushKind kind, const std::function<void(BrushSettings&)>& tweak = {}) {
  BrushSettings settings("Test", "Tests", kind, std::nullopt);
  settings.pressureSize = false;
  if (tweak) tweak(settings);
  return settings;
}

// Points along a row at the given x positions, all with the same pressure.
inline std::vector<StrokePoint> row(double y, const std::vector<double>& xs, double pressure = 1) {
  std::vector<StrokePoint> points;
  for (double x : xs) points.emplace_back(x, y, pressure);
  return points;
}

inline RGBA8 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return {r, g, b, a};
}

inline std::string bytes(const RGBA8& p) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
  return text;
}

// The active layer of the document as a held pointer.
inline const LayerPtr& active(const OmbrelDocument& document) {
  return document.layers()[static_cast<std::size_t>(document.activeIndex())];
}

}  // namespace lumatel::brushtest
