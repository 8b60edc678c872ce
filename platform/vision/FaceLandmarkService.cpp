/*
 * Keeps the process-wide choice of face-landmark service behind one mutex; a null replacement
 * means the on-device detector, built on first use.
 */
#include "platform/vision/FaceLandmarkService.h"

#include <mutex>

#include "platform/vision/HaarFaceDetector.h"

namespace lumatel {
namespace {

std::mutex serviceMutex;
std::shared_ptr<const FaceLandmarkService> replacement;

const std::shared_ptr<const FaceLandmarkService>& onDeviceDetector() {
  static const std::shared_ptr<const FaceLandmarkService> detector =
      std::make_shared<HaarFaceDetector>();
  return detector;
}

}  // namespace

std::shared_ptr<const FaceLandmarkService> faceLandmarkService() {
  std::lock_guard lock(serviceMutex);
  return replacement ? replacement : onDeviceDetector();
}

std::shared_ptr<const FaceLandmarkService> replaceFaceLandmarkService(
    std::shared_ptr<const FaceLandmarkService> service) {
  std::lock_guard lock(serviceMutex);
  // With no replacement set this hands back the detector itself, not null, so a caller can always
  // restore what it received.
  std::shared_ptr<const FaceLandmarkService> previous =
      replacement ? std::move(replacement) : onDeviceDetector();
  replacement = std::move(service);
  return previous;
}

}  // namespace lumatel
