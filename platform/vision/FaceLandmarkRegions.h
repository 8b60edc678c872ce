// Inside the face detector: from the 68 points of the landmark model, on the analysed copy, to
// the platform's regions in picture pixels. Only the vision layer's own sources include it.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/vision/FaceObservation.h"

namespace lumatel {

// How analysed pixels map to the picture: `factor` picture pixels per analysed pixel, the
// picture `width` x `height`, y turned upward.
struct LandmarkFrame {
  int width = 0;
  int height = 0;
  int factor = 1;

  // An analysed pixel position (pixel centres at whole numbers, y down) in picture pixels
  // with the origin at the bottom-left corner.
  PointF point(double x, double y) const {
    return {(x + 0.5) * factor, height - (y + 0.5) * factor};
  }
  // The analysed area from (x0, y0) to (x1, y1) (pixel edges, y down) as fractions of the
  // picture, origin at the bottom-left.
  RectF boundingBox(double x0, double y0, double x1, double y1) const {
    const double w = width, h = height;
    return RectF(x0 * factor / w, (h - y1 * factor) / h, (x1 - x0) * factor / w,
                 (y1 - y0) * factor / h);
  }
};

// The face box the landmarks span, from the brows to the chin and across the contour: the box
// the platform reports (the detector's own box also takes in the forehead).
RectF landmarkBox(const std::vector<cv::Point>& points, const LandmarkFrame& frame);

// The regions of the 68-point layout: contour 0-16, brows 17-21 and 22-26, nose 27-35, eyes
// 36-41 and 42-47, outer lips 48-59; each pupil found by pupilCentre in its eye.
FaceLandmarks landmarkRegions(const std::vector<cv::Point>& points, const cv::Mat& grey,
                              const LandmarkFrame& frame);

// The mean position of the darkest 5 % (at least one) of the pixels whose centres lie inside
// the polygon or on its outline, ties going to the earlier pixel in row order; the polygon's
// centroid when no pixel of the picture does. Analysed pixel coordinates.
cv::Point2d pupilCentre(const std::vector<cv::Point>& eye, const cv::Mat& grey);

}  // namespace lumatel
