// Faces from the platform's face-landmark service, turned into the engine's top-left form.
#include "engine/tools/FaceTools.h"
#include "platform/vision/FaceLandmarkService.h"

namespace lumatel::FaceTools {
namespace {

// Only y changes, since these points already come in pixels: at height 400, y = 100 becomes 300. A
// missing region gives an empty list.
std::vector<PointF> topLeftPoints(const LandmarkRegion& region, double height) {
  std::vector<PointF> points;
  if (!region) return points;
  points.reserve(region->size());
  for (const PointF& p : *region) points.push_back({p.x, height - p.y});
  return points;
}

// Reduces a region to its first point, flipped the same way. A missing or empty region gives no
// point, so front() is not called on an empty list.
std::optional<PointF> firstPoint(const LandmarkRegion& region, double height) {
  if (!region || region->empty()) return std::nullopt;
  return PointF{region->front().x, height - region->front().y};
}

FaceInfo faceInfo(const FaceObservation& observation, double w, double h) {
  const RectF& box = observation.boundingBox;
  // The box, unlike the landmarks, comes in fractions of the picture with y upward, so its maxY
  // becomes the top edge: maxY = 0.75 at h = 400 gives 100.
  FaceInfo face(RectF(box.minX() * w, (1 - box.maxY()) * h, box.width() * w, box.height() * h));
  // A face without landmarks is still reported, with its box alone.
  if (!observation.landmarks) return face;
  const FaceLandmarks& l = *observation.landmarks;
  face.leftEye = topLeftPoints(l.leftEye, h);
  face.rightEye = topLeftPoints(l.rightEye, h);
  face.leftBrow = topLeftPoints(l.leftEyebrow, h);
  face.rightBrow = topLeftPoints(l.rightEyebrow, h);
  face.lips = topLeftPoints(l.outerLips, h);
  face.nose = topLeftPoints(l.nose, h);
  face.contour = topLeftPoints(l.faceContour, h);
  face.leftPupil = firstPoint(l.leftPupil, h);
  face.rightPupil = firstPoint(l.rightPupil, h);
  return face;
}

}  // namespace

std::vector<FaceInfo> faces(const RGBABuffer& picture) {
  const std::optional<Image> image = picture.makeCGImage();
  // Without an image the service is not asked at all.
  if (!image) return {};
  const ImageRequestHandler handler(*image);
  const std::vector<FaceObservation> observations =
      faceLandmarkService()->detectFaceLandmarks(handler);
  const double w = picture.width(), h = picture.height();
  std::vector<FaceInfo> found;
  found.reserve(observations.size());
  for (const FaceObservation& observation : observations) {
    found.push_back(faceInfo(observation, w, h));
  }
  return found;
}

}  // namespace lumatel::FaceTools
