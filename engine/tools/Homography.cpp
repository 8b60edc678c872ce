/*
 * Computes in closed form the matrix that carries the unit square onto four corners, and applies
 * it to points with a perspective divide.
 */
#include "engine/tools/Homography.h"

#include <cmath>

namespace lumatel {

Homography Homography::unitSquare(std::span<const PointF> corners) {
  if (corners.size() < 4) return {};
  const double x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
  const double x2 = corners[2].x, y2 = corners[2].y, x3 = corners[3].x, y3 = corners[3].y;
  const double sx = x0 - x1 + x2 - x3;
  const double sy = y0 - y1 + y2 - y3;
  const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
  const double den = dx1 * dy2 - dx2 * dy1;
  // Both stay 0 for a parallelogram or a near-zero den; (1, 1) then lands on corner 1 + corner 3 -
  // corner 0. Corners (0, 0), (4, 0), (3, 2), (1, 2) give den = -4, g = 0, h = 1.
  double g = 0, h = 0;
  if ((std::fabs(sx) > 1e-9 || std::fabs(sy) > 1e-9) && std::fabs(den) > 1e-12) {
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
  }
  return Homography{
      {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1}};
}

PointF Homography::map(double u, double v) const {
  const double w = m[6] * u + m[7] * v + m[8];
  return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
}

}  // namespace lumatel
