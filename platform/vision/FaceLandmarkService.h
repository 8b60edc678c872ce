// The face-landmark service: one per process, the on-device detector unless a test puts
// another in its place.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/vision/FaceObservation.h"
#include "platform/vision/ImageRequestHandler.h"

namespace lumatel {

class FaceLandmarkService {
 public:
  virtual ~FaceLandmarkService() = default;
  // The faces of the handler's picture with their landmarks, in the detector's order; an empty
  // list when it finds none. Throws VisionRequestError when the request cannot run. Safe to
  // call from several threads at once.
  virtual std::vector<FaceObservation> detectFaceLandmarks(
      const ImageRequestHandler& handler) const = 0;
};

// The service in force: the on-device detector (HaarFaceDetector with its default files)
// unless replaced.
std::shared_ptr<const FaceLandmarkService> faceLandmarkService();
// Puts `service` in force (null brings back the on-device detector) and returns the one it
// replaced.
std::shared_ptr<const FaceLandmarkService> replaceFaceLandmarkService(
    std::shared_ptr<const FaceLandmarkService> service);

// A service that reports the same observations, exactly as given, for every picture.
class FixedFaceLandmarkService : public FaceLandmarkService {
 public:
  explicit FixedFaceLandmarkService(std::vector<FaceObservation> observations)
      : observations_(std::move(observations)) {}
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    return observations_;
  }

 private:
  std::vector<FaceObservation> observations_;
};

// Keeps a service in force for its lifetime, then puts the previous one back.
class ScopedFaceLandmarkService {
 public:
  explicit ScopedFaceLandmarkService(std::shared_ptr<const FaceLandmarkService> service)
      : previous_(replaceFaceLandmarkService(std::move(service))) {}
  ~ScopedFaceLandmarkService() { replaceFaceLandmarkService(std::move(previous_)); }
  ScopedFaceLandmarkService(const ScopedFaceLandmarkService&) = delete;
  ScopedFaceLandmarkService& operator=(const ScopedFaceLandmarkService&) = delete;

 private:
  std::shared_ptr<const FaceLandmarkService> previous_;
};

}  // namespace lumatel
