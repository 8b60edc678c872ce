#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

#include "platform/vision/FaceLandmarkRegions.h"
#include "platform/vision/HaarFaceDetector.h"
#include "platform/vision/VisionError.h"
#include "platform/vision/tests/VisionTestPictures.h"

namespace lumatel {
namespace {

RectF regionBounds(const std::vector<PointF>& points) {
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const PointF& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return RectF(minX, minY, maxX - minX, maxY - minY);
}

bool within(const PointF& p, const RectF& r) {
  return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

// The portrait reduced (a face of about 70 pixels, whose eyes are searched enlarged), at its
// own size, enlarged, and enlarged past the analysed size (so that it is reduced by a factor
// of 3): one face, the same box as fractions of the picture, every region
// with its points of the 68-point layout, and pupils inside their eyes.
TEST(HaarFaceDetector, FindsThePortraitsFaceAtAnySize) {
  const HaarFaceDetector detector;
  std::optional<RectF> firstBox;
  for (const double scale : {1.0, 0.3, 1.75, 4.0}) {
    const std::optional<Image> photo = testing::testPhoto("grace_hopper.jpg", scale);
    if (!photo) {
      GTEST_SKIP() << "photos/grace_hopper.jpg of the shared test data is absent";
    }
    SCOPED_TRACE("scale " + std::to_string(scale));
    const ImageRequestHandler handler(*photo);
    const std::vector<FaceObservation> faces = detector.detectFaceLandmarks(handler);
    ASSERT_EQ(faces.size(), 1u);
    const RectF box = faces[0].boundingBox;
    if (!firstBox) firstBox = box;
    EXPECT_NEAR(box.minX(), firstBox->minX(), 0.02);
    EXPECT_NEAR(box.minY(), firstBox->minY(), 0.02);
    EXPECT_NEAR(box.width(), firstBox->width(), 0.03);
    EXPECT_NEAR(box.height(), firstBox->height(), 0.03);
    // The face of this portrait: a third of the width, left of the centre, in the upper half.
    EXPECT_GT(box.width(), 0.25);
    EXPECT_LT(box.width(), 0.5);
    EXPECT_GT(box.minY(), 0.35);

    ASSERT_TRUE(faces[0].landmarks.has_value());
    const FaceLandmarks& l = *faces[0].landmarks;
    struct Region {
      const char* name;
      const LandmarkRegion& points;
      std::size_t count;
    };
    const Region regions[] = {
        {"leftEye", l.leftEye, 6},          {"rightEye", l.rightEye, 6},
        {"leftEyebrow", l.leftEyebrow, 5},  {"rightEyebrow", l.rightEyebrow, 5},
        {"outerLips", l.outerLips, 12},     {"nose", l.nose, 9},
        {"faceContour", l.faceContour, 17}, {"leftPupil", l.leftPupil, 1},
        {"rightPupil", l.rightPupil, 1},
    };
    const RectF picturePixels(box.minX() * photo->width(), box.minY() * photo->height(),
                              box.width() * photo->width(), box.height() * photo->height());
    for (const Region& region : regions) {
      ASSERT_TRUE(region.points.has_value()) << region.name;
      EXPECT_EQ(region.points->size(), region.count) << region.name;
      for (const PointF& p : *region.points) EXPECT_TRUE(within(p, picturePixels)) << region.name;
    }
    EXPECT_TRUE(within((*l.leftPupil)[0], regionBounds(*l.leftEye)));
    EXPECT_TRUE(within((*l.rightPupil)[0], regionBounds(*l.rightEye)));
    EXPECT_LT((*l.leftEye)[0].x, (*l.rightEye)[0].x);
    // y counts up: the brows lie above the eyes, the eyes above the lips.
    EXPECT_GT(regionBounds(*l.leftEyebrow).minY(), regionBounds(*l.leftEye).minY());
    EXPECT_GT(regionBounds(*l.leftEye).minY(), regionBounds(*l.outerLips).maxY());
  }
}

TEST(HaarFaceDetector, APictureWithoutFacesGivesNoObservation) {
  std::vector<std::uint8_t> pixels(300 * 200 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>((i * 37 / 4) % 200);
  }
  const ImageRequestHandler handler(*Image::fromRGBA8Premultiplied(pixels.data(), 300, 200, 1200));
  EXPECT_TRUE(HaarFaceDetector().detectFaceLandmarks(handler).empty());
}

TEST(HaarFaceDetector, MissingFilesFailTheRequestNamingTheFile) {
  std::vector<std::uint8_t> pixels(16 * 16 * 4, 255);
  const ImageRequestHandler handler(*Image::fromRGBA8Premultiplied(pixels.data(), 16, 16, 64));
  const HaarFaceDetectorFiles installed;
  struct Case {
    HaarFaceDetectorFiles files;
    const char* named;
  };
  const Case cases[] = {
      {{"/nonexistent", installed.shapeModel}, "haarcascade_frontalface_alt2.xml"},
      {{installed.cascadeFolder, "/nonexistent/model.dat"}, "/nonexistent/model.dat"},
  };
  for (const Case& c : cases) {
    try {
      HaarFaceDetector(c.files).detectFaceLandmarks(handler);
      ADD_FAILURE() << c.named << ": no error";
    } catch (const VisionRequestError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

// Requests from several threads on one detector (and one handler) give what one thread gets.
TEST(HaarFaceDetector, ServesSeveralThreadsAtOnce) {
  const std::optional<Image> photo = testing::testPhoto("grace_hopper.jpg");
  if (!photo) GTEST_SKIP() << "photos/grace_hopper.jpg of the shared test data is absent";
  const HaarFaceDetector detector;
  const ImageRequestHandler shared(*photo);
  const std::vector<FaceObservation> alone =
      detector.detectFaceLandmarks(ImageRequestHandler(*photo));
  ASSERT_EQ(alone.size(), 1u);
  std::vector<std::vector<FaceObservation>> results(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      if (i % 2 == 0) {
        results[i] = detector.detectFaceLandmarks(shared);
      } else {
        results[i] = detector.detectFaceLandmarks(ImageRequestHandler(*photo));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) {
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].boundingBox, alone[0].boundingBox);
    EXPECT_EQ(result[0].landmarks->faceContour, alone[0].landmarks->faceContour);
    EXPECT_EQ(result[0].landmarks->leftPupil, alone[0].landmarks->leftPupil);
  }
}

TEST(ImageRequestHandler, RefusesANullImage) {
  EXPECT_THROW(ImageRequestHandler{Image()}, VisionRequestError);
}

// --- From the model's points to the platform's regions ---

TEST(FaceLandmarkRegions, MapsAnalysedPixelsToBottomLeftPicturePixels) {
  const LandmarkFrame frame{800, 600, 4};
  EXPECT_EQ(frame.point(0, 0), (PointF{2, 598}));
  EXPECT_EQ(frame.point(10, 20), (PointF{42, 518}));
  // Analysed pixels 10...29 across and 20...39 down: picture pixels 40...120 and 80...160.
  const RectF box = frame.boundingBox(10, 20, 30, 40);
  EXPECT_DOUBLE_EQ(box.minX(), 40.0 / 800);
  EXPECT_DOUBLE_EQ(box.minY(), (600.0 - 160) / 600);
  EXPECT_DOUBLE_EQ(box.width(), 80.0 / 800);
  EXPECT_DOUBLE_EQ(box.height(), 80.0 / 600);
}

TEST(FaceLandmarkRegions, PupilIsTheDarkestTwentiethInsideTheEye) {
  const cv::Mat grey(40, 60, CV_8UC1, cv::Scalar(200));
  const std::vector<cv::Point> eye{{10, 20}, {20, 12}, {40, 12}, {50, 20}, {40, 28}, {20, 28}};
  // The eye holds about 520 pixel centres, so a 6 x 6 iris holds its darkest twentieth.
  cv::Mat iris = grey.clone();
  iris(cv::Rect(32, 15, 6, 6)).setTo(0);
  const cv::Point2d pupil = pupilCentre(eye, iris);
  EXPECT_NEAR(pupil.x, 34.5, 1.0);
  EXPECT_NEAR(pupil.y, 17.5, 1.0);

  // Darkness outside the eye does not count.
  cv::Mat shadow = grey.clone();
  shadow(cv::Rect(0, 0, 9, 40)).setTo(0);
  EXPECT_EQ(pupilCentre(eye, shadow), pupilCentre(eye, grey));

  // An eye beyond the picture's edge holds no pixel of it: its centroid stands in.
  const std::vector<cv::Point> outside{{-30, 10}, {-10, 10}, {-10, 20}, {-30, 20}};
  EXPECT_EQ(pupilCentre(outside, grey), cv::Point2d(-20, 15));
}

}  // namespace
}  // namespace lumatel
