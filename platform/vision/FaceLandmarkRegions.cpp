/*
 * Turns the 68 landmark points of one face, found on the analysed grey copy, into named regions
 * and a face box for the whole picture. landmarkRegions slices the point list by index and has
 * pupilCentre look for each eye's darkest spot, with the outline's centroid as fallback. The work
 * is done in analysed pixels; LandmarkFrame comes last and does the scaling and the upward flip of
 * y.
 */
#include "platform/vision/FaceLandmarkRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <utility>

namespace lumatel {
namespace {

constexpr std::size_t kModelPoints = 68;

cv::Point2d polygonCentroid(const std::vector<cv::Point>& polygon) {
  double area = 0, cx = 0, cy = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const cv::Point2d p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    const double cross = p.x * q.y - q.x * p.y;
    area += cross;
    cx += (p.x + q.x) * cross;
    cy += (p.y + q.y) * cross;
  }
  // The loop sums twice the signed area, so the centroid formula's divisor of 6 x area becomes 3
  // here. The sign cancels, so either winding gives the same point.
  if (std::fabs(area) > 1e-9) return {cx / (3 * area), cy / (3 * area)};
  // A flat polygon (a closed eye drawn as a line): the mean of its points.
  cv::Point2d mean(0, 0);
  for (const cv::Point& p : polygon) mean += cv::Point2d(p);
  return mean * (1.0 / static_cast<double>(std::max<std::size_t>(polygon.size(), 1)));
}

}  // namespace

cv::Point2d pupilCentre(const std::vector<cv::Point>& eye, const cv::Mat& grey) {
  // Landmarks may fall outside the copy; the cut keeps grey.at within its pixels.
  const cv::Rect bounds = cv::boundingRect(eye) & cv::Rect(0, 0, grey.cols, grey.rows);
  std::vector<std::pair<std::uint8_t, cv::Point>> inside;
  for (int y = bounds.y; y < bounds.y + bounds.height; ++y) {
    for (int x = bounds.x; x < bounds.x + bounds.width; ++x) {
      if (cv::pointPolygonTest(eye, cv::Point2f(static_cast<float>(x), static_cast<float>(y)),
                               false) >= 0) {
        inside.push_back({grey.at<std::uint8_t>(y, x), {x, y}});
      }
    }
  }
  if (inside.empty()) return polygonCentroid(eye);
  // Rounds the 5 % up: 20 pixels give 1, 21 give 2.
  const std::size_t darkest = std::max<std::size_t>(1, (inside.size() + 19) / 20);
  std::stable_sort(inside.begin(), inside.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  cv::Point2d sum(0, 0);
  for (std::size_t i = 0; i < darkest; ++i) sum += cv::Point2d(inside[i].second);
  return sum * (1.0 / static_cast<double>(darkest));
}

RectF landmarkBox(const std::vector<cv::Point>& points, const LandmarkFrame& frame) {
  // For whole-number points boundingRect counts both ends: x from 10 to 19 gives width 10, so x +
  // width is 20, the last pixel's far edge.
  const cv::Rect span = cv::boundingRect(points);
  // Points are pixel centres: the box runs from the first pixel's edge to the last one's.
  return frame.boundingBox(span.x, span.y, span.x + span.width, span.y + span.height);
}

FaceLandmarks landmarkRegions(const std::vector<cv::Point>& points, const cv::Mat& grey,
                              const LandmarkFrame& frame) {
  FaceLandmarks landmarks;
  // The index ranges below fit only this layout and would overrun a shorter list, so another count
  // leaves every region unset.
  if (points.size() != kModelPoints) return landmarks;
  const auto region = [&](std::size_t first, std::size_t last) {
    std::vector<PointF> out;
    for (std::size_t i = first; i <= last; ++i)
      out.push_back(frame.point(points[i].x, points[i].y));
    return out;
  };
  const auto pupil = [&](std::size_t first) {
    const std::vector<cv::Point> eye(points.begin() + first, points.begin() + first + 6);
    const cv::Point2d centre = pupilCentre(eye, grey);
    return std::vector<PointF>{frame.point(centre.x, centre.y)};
  };
  landmarks.faceContour = region(0, 16);
  landmarks.leftEyebrow = region(17, 21);
  landmarks.rightEyebrow = region(22, 26);
  landmarks.nose = region(27, 35);
  landmarks.leftEye = region(36, 41);
  landmarks.rightEye = region(42, 47);
  landmarks.outerLips = region(48, 59);
  landmarks.leftPupil = pupil(36);
  landmarks.rightPupil = pupil(42);
  return landmarks;
}

}  // namespace lumatel
