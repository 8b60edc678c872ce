// The on-device face detector: faces and eyes by OpenCV's Haar cascades on a reduced,
// equalised grey copy of the picture, landmarks by dlib's 68-point shape predictor on each
// face box.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/vision/FaceLandmarkService.h"

namespace lumatel {

struct HaarFaceDetectorFiles {
  // The folder of OpenCV's cascades (opencv-data).
  std::filesystem::path cascadeFolder = "/usr/share/opencv4/haarcascades";
  // dlib's 68-point landmark model (libdlib-data).
  std::filesystem::path shapeModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
};

class HaarFaceDetector : public FaceLandmarkService {
 public:
  // Loads nothing yet: the cascades and the model are read on the first request, and a
  // missing or unreadable file fails that request (and the next ones) with a
  // VisionRequestError.
  explicit HaarFaceDetector(HaarFaceDetectorFiles files = {});
  ~HaarFaceDetector() override;

  std::vector<FaceObservation> detectFaceLandmarks(
      const ImageRequestHandler& handler) const override;

  struct Models;

 private:
  HaarFaceDetectorFiles files_;
  std::unique_ptr<Models> models_;
};

}  // namespace lumatel
