// How much of a pixel a dab covers at a distance from its centre: a hard edge one pixel wide,
// or a smooth falloff from an inner radius of full coverage out to the radius.
#pragma once

namespace lumatel {

// Coverage in 0 ... 1; the pixel is not covered when the result is 0 or below. T is the
// precision the caller computes in (float or double), which decides the exact values.
template <class T>
inline T edgeCoverage(T distance, T radius, T inner, bool hard) {
  if (hard) {
    const T a = radius - distance + T(0.5);
    return a > T(1) ? T(1) : a;
  }
  if (distance <= inner) return T(1);
  if (distance >= radius) return T(0);
  const T t = (distance - inner) / (radius - inner);
  return T(1) - t * t * (T(3) - T(2) * t);
}

// Whether a dab of this radius and hardness has the hard edge.
template <class T>
inline bool hasHardEdge(T radius, T hardness) {
  return radius < T(1.5) || hardness >= T(0.99);
}

}  // namespace lumatel
