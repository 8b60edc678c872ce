// What the face detector reports of one face, in the platform's form: the box as fractions of
// the picture and the landmark regions as points in picture pixels, both with the origin at the
// bottom-left corner and y upward.
#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace lumatel {

using LandmarkRegion = std::optional<std::vector<PointF>>;

// Left and right as the regions lie in the picture: the left eye is the one nearer x = 0.
struct FaceLandmarks {
  LandmarkRegion leftEye;
  LandmarkRegion rightEye;
  LandmarkRegion leftEyebrow;
  LandmarkRegion rightEyebrow;
  LandmarkRegion outerLips;
  LandmarkRegion nose;
  LandmarkRegion faceContour;
  LandmarkRegion leftPupil;  // one point
  LandmarkRegion rightPupil;
};

struct FaceObservation {
  RectF boundingBox;  // fractions 0...1 of the picture's width and height
  std::optional<FaceLandmarks> landmarks;
};

}  // namespace lumatel
