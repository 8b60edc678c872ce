/*
 * Blends a 4 x 4 control net into one point, weighting each control point by a product of two
 * cubic Bernstein factors.
 */
#include "engine/tools/Bezier.h"

#include <array>

namespace lumatel::Bezier {
namespace {

std::array<double, 4> bernstein(double t) {
  // The four weights sum to 1: t = 0.5 gives 0.125, 0.375, 0.375 and 0.125.
  const double s = 1 - t;
  return {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
}

}  // namespace

PointF patch(std::span<const PointF> net, double u, double v) {
  if (net.size() < 16) return {};
  const std::array<double, 4> bu = bernstein(u), bv = bernstein(v);
  PointF sum;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const double weight = bu[i] * bv[j];
      const PointF& p = net[static_cast<std::size_t>(j * 4 + i)];
      sum.x += weight * p.x;
      sum.y += weight * p.y;
    }
  }
  return sum;
}

}  // namespace lumatel::Bezier
