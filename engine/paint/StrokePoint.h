// One pointer sample of a brush stroke: canvas position, pen pressure, tilt and time stamp.
#pragma once

#include "engine/core/ByteConversion.h"

namespace lumatel {

struct StrokePoint {
  double x = 0;
  double y = 0;
  double pressure = 1;  // 0 ... 1
  // Carried through smoothing and interpolation; no dab reads them.
  double tiltX = 0;
  double tiltY = 0;
  double time = 0;

  StrokePoint() = default;
  // The pressure is clamped into 0 ... 1, a NaN pressure becoming 0; the rest is kept as given.
  StrokePoint(double x, double y, double pressure = 1, double tiltX = 0, double tiltY = 0,
              double time = 0)
      : x(x), y(y), pressure(clampUnit(pressure)), tiltX(tiltX), tiltY(tiltY), time(time) {}

  friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

}  // namespace lumatel
