/*
 * Sorts a copy of the control points by x, gives each a tangent that keeps the curve from
 * overshooting between points, and evaluates cubic Hermite segments at evenly spaced inputs.
 * Inputs outside the points' range take the nearest end point's y.
 */
#include "engine/core/CurveTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StableSort.h"

namespace lumatel {
namespace {

// Fritsch-Carlson tangents: secant averages, zero at extrema and flat neighbours, then one
// pass that scales any pair of tangents outside the circle of radius 3 back onto it.
std::vector<double> monotoneTangents(const std::vector<CurvePoint>& p) {
  // Needs at least two points sorted by x: t[m - 1] reads d[m - 2].
  const std::size_t m = p.size();
  std::vector<double> d(m - 1);
  for (std::size_t k = 0; k + 1 < m; ++k) {
    // The floor on the distance keeps points that share an x from dividing by zero.
    d[k] = (p[k + 1].y - p[k].y) / std::max(p[k + 1].x - p[k].x, 1e-9);
  }
  std::vector<double> t(m);
  t[0] = d[0];
  t[m - 1] = d[m - 2];
  for (std::size_t k = 1; k + 1 < m; ++k) {
    t[k] = d[k - 1] * d[k] <= 0 ? 0 : (d[k - 1] + d[k]) / 2;
  }
  for (std::size_t k = 0; k + 1 < m; ++k) {
    if (d[k] == 0) {
      t[k] = 0;
      t[k + 1] = 0;
      continue;
    }
    const double a = t[k] / d[k];
    const double b = t[k + 1] / d[k];
    const double radius2 = a * a + b * b;
    // With a = 4 and b = 3, radius2 is 25, so tau is 0.6 and the pair becomes 2.4 and 1.8, whose
    // radius is 3.
    if (radius2 > 9) {
      const double tau = 3 / std::sqrt(radius2);
      t[k] = tau * a * d[k];
      t[k + 1] = tau * b * d[k];
    }
  }
  return t;
}

float clampedEntry(double value) {
  // Written as a negation so that NaN, which fails every ordered comparison, also ends up here.
  if (!(value > 0)) return 0;
  if (value >= 1) return 1;
  return static_cast<float>(value);
}

}  // namespace

std::vector<float> curveTable(const std::vector<CurvePoint>& points, int n) {
  if (n <= 0) return {};
  std::vector<CurvePoint> p = points;
  stableSortByNumber(p, [](const CurvePoint& point) { return point.x; });
  if (p.empty()) p = {{0, 0}, {1, 1}};
  if (p.size() == 1) return std::vector<float>(n, static_cast<float>(p[0].y));

  const std::vector<double> t = monotoneTangents(p);
  const std::size_t m = p.size();
  std::vector<float> table(n);
  for (int j = 0; j < n; ++j) {
    const double x = n == 1 ? 0.0 : static_cast<double>(j) / (n - 1);
    double value;
    if (x <= p[0].x) {
      value = p[0].y;
    } else if (x >= p[m - 1].x) {
      value = p[m - 1].y;
    } else {
      // Finds the segment with p[k].x < x <= p[k + 1].x, so h is above 0 even where points share
      // an x.
      std::size_t k = 0;
      while (k < m - 2 && p[k + 1].x < x) ++k;
      const double h = p[k + 1].x - p[k].x;
      const double s = (x - p[k].x) / h;
      const double s2 = s * s;
      const double s3 = s2 * s;
      value = (2 * s3 - 3 * s2 + 1) * p[k].y + (s3 - 2 * s2 + s) * h * t[k] +
              (3 * s2 - 2 * s3) * p[k + 1].y + (s3 - s2) * h * t[k + 1];
    }
    table[j] = clampedEntry(value);
  }
  return table;
}

}  // namespace lumatel
