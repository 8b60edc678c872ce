// One face found in a picture: its box and its landmark point lists, in picture pixels with the
// origin at the top-left corner and y downward.
#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace lumatel {

struct FaceInfo {
  explicit FaceInfo(const RectF& bounds) : bounds(bounds) {}

  RectF bounds;
  std::vector<PointF> leftEye;  // left and right as the detector names its regions
  std::vector<PointF> rightEye;
  std::vector<PointF> leftBrow;
  std::vector<PointF> rightBrow;
  std::vector<PointF> lips;  // outer outline
  std::vector<PointF> nose;
  std::vector<PointF> contour;
  std::optional<PointF> leftPupil;
  std::optional<PointF> rightPupil;
};

}  // namespace lumatel
