// The projective map of the unit square onto four corners, for perspective transforms and for
// spreading a warp net over a shown quadrilateral.
#pragma once

#include <array>
#include <span>

#include "platform/graphics/Geometry.h"

namespace lumatel {

struct Homography {
  // The 3 x 3 matrix, row by row: (u, v) goes to ((m0 u + m1 v + m2) / w, (m3 u + m4 v + m5) / w)
  // with w = m6 u + m7 v + m8.
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

  // The map taking (0, 0), (1, 0), (1, 1) and (0, 1) onto the first four points in that order;
  // affine for a parallelogram or a degenerate quadrilateral. Fewer than four points give the
  // identity.
  static Homography unitSquare(std::span<const PointF> corners);

  // Where (u, v) lands. w is not guarded: where a folded quadrilateral makes it vanish the
  // point is not finite, and callers drop such points.
  PointF map(double u, double v) const;

  friend bool operator==(const Homography&, const Homography&) = default;
};

}  // namespace lumatel
