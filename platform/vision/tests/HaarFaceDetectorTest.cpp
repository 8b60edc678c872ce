#include <gtest/gtest.h>

#include "platform/vision/HaarFaceDetector.h"
#include "platform/vision/VisionError.h"
#include "platform/vision/tests/VisionTestPictures.h"

namespace lumatel {
namespace {

TEST(HaarFaceDetector, Explore) {
  for (double scale : {1.0, 1.75, 8.0}) {
    auto photo = testing::testPhoto("grace_hopper.jpg", scale);
    if (!photo) GTEST_SKIP() << "no photo";
    ImageRequestHandler handler(*photo);
    HaarFaceDetector detector;
    auto faces = detector.detectFaceLandmarks(handler);
    std::printf("scale %.2f: %zu faces\n", scale, faces.size());
    for (auto& f : faces) {
      std::printf(" box %.3f %.3f %.3f %.3f\n", f.boundingBox.origin.x, f.boundingBox.origin.y,
                  f.boundingBox.size.width, f.boundingBox.size.height);
      auto& l = *f.landmarks;
      std::printf(" leftPupil %.1f %.1f rightPupil %.1f %.1f\n", (*l.leftPupil)[0].x,
                  (*l.leftPupil)[0].y, (*l.rightPupil)[0].x, (*l.rightPupil)[0].y);
      for (auto& p : *l.leftEye) std::printf("  le %.1f %.1f\n", p.x, p.y);
    }
  }
}

}  // namespace
}  // namespace lumatel
