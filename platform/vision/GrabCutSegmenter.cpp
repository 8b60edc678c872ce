/*
 * Answers both segmentation requests from one shared result: segmented finds the faces, moves
 * their boxes onto the reduced colour copy and separates the foreground there. The instance
 * request wraps the label map at the working copy's size, while the person request softens and
 * enlarges its mask to the picture's size.
 */
#include "platform/vision/GrabCutSegmenter.h"

#include "platform/vision/FaceLandmarkService.h"
#include "platform/vision/ForegroundSegmentation.h"
#include "platform/vision/RequestAnalysis.h"

namespace lumatel {
namespace {

// The face boxes (fractions of the picture, origin at the bottom-left) on the working copy.
std::vector<WorkingFace> workingFaces(const std::vector<FaceObservation>& observations,
                                      const ImageRequestHandler& handler, int factor) {
  // Kept fractional, so that boxes do not drift: 1001 pixels at factor 4 are 250.25 working
  // pixels.
  const double w = static_cast<double>(handler.width()) / factor;
  const double h = static_cast<double>(handler.height()) / factor;
  std::vector<WorkingFace> faces;
  faces.reserve(observations.size());
  for (const FaceObservation& o : observations) {
    const RectF& box = o.boundingBox;
    // The box's upper edge becomes the top once y points down: with maxY 0.75 on a copy 200 high,
    // y is 50.
    faces.push_back({box.minX() * w, (1 - box.maxY()) * h, box.width() * w, box.height() * h});
  }
  return faces;
}

const ForegroundSegmentation& segmented(const ImageRequestHandler& handler) {
  ImageRequestHandler::Analysis& analysis = handler.analysis();
  return analysis.foreground([&] {
    const ReducedColour& reduced = analysis.reducedColour();
    const std::vector<FaceObservation> observations =
        faceLandmarkService()->detectFaceLandmarks(handler);
    return segmentation(reduced.rgb, workingFaces(observations, handler, reduced.factor));
  });
}

}  // namespace

std::vector<std::shared_ptr<const InstanceMaskObservation>>
GrabCutSegmenter::generateForegroundInstanceMask(const ImageRequestHandler& handler) const {
  const ForegroundSegmentation& result = segmented(handler);
  if (result.instanceCount == 0) return {};
  // The label map shares the segmentation's pixels, which nothing writes again.
  auto labels = std::make_shared<const cv::Mat>(result.instances);
  // Read before `labels` is moved from below; the buffer's pointer then shares ownership of the
  // cv::Mat, which keeps these pixels alive.
  const std::uint8_t* first = labels->data;
  const std::size_t rowBytes = labels->step;
  const int width = labels->cols, height = labels->rows;
  PixelBuffer buffer(width, height, rowBytes, PixelBufferFormat::oneComponent8,
                     std::shared_ptr<const std::uint8_t>(std::move(labels), first),
                     rowBytes * static_cast<std::size_t>(height));
  return {
      std::make_shared<const LabelMapInstanceObservation>(std::move(buffer), result.instanceCount)};
}

std::vector<PixelBufferObservation> GrabCutSegmenter::generatePersonSegmentation(
    const ImageRequestHandler& handler) const {
  const ForegroundSegmentation& result = segmented(handler);
  // Unset when no face was found; a face without foreground under it still yields a mask, all 0.
  if (result.person.empty()) return {};
  return {PixelBufferObservation{scaledSoftMask(result.person, handler.width(), handler.height())}};
}

}  // namespace lumatel
