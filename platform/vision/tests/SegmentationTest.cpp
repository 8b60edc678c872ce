#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "platform/vision/FaceLandmarkService.h"
#include "platform/vision/ForegroundSegmentation.h"
#include "platform/vision/GrabCutSegmenter.h"
#include "platform/vision/VisionError.h"
#include "platform/vision/tests/VisionTestPictures.h"

namespace lumatel {
namespace {

// --- Instances of a foreground mask ---

TEST(ForegroundInstances, AreTheLargeComponentsNumberedByTheirFirstPixel) {
  // 100 x 100: components must hold more than 100 pixels.
  cv::Mat foreground = cv::Mat::zeros(100, 100, CV_8UC1);
  foreground(cv::Rect(60, 10, 20, 20)).setTo(255);  // first from the top: instance 1
  foreground(cv::Rect(10, 50, 30, 30)).setTo(255);  // instance 2
  foreground(cv::Rect(70, 70, 10, 10)).setTo(255);  // exactly 1 %: too small
  foreground(cv::Rect(90, 90, 3, 3)).setTo(255);    // a speck
  // Touching only at a corner still joins (8-connectivity).
  foreground(cv::Rect(40, 80, 1, 1)).setTo(255);
  cv::Mat labels;
  ASSERT_EQ(foregroundInstances(foreground, labels), 2);
  ASSERT_EQ(labels.type(), CV_8UC1);
  EXPECT_EQ(labels.at<std::uint8_t>(15, 65), 1);
  EXPECT_EQ(labels.at<std::uint8_t>(60, 20), 2);
  EXPECT_EQ(labels.at<std::uint8_t>(80, 40), 2);
  EXPECT_EQ(labels.at<std::uint8_t>(75, 75), 0);
  EXPECT_EQ(labels.at<std::uint8_t>(91, 91), 0);
  EXPECT_EQ(labels.at<std::uint8_t>(0, 0), 0);
}

TEST(ForegroundInstances, NoneWhenTheForegroundFillsThePictureOrReachesEveryBorder) {
  struct Case {
    const char* name;
    std::vector<cv::Rect> areas;
    int instances;
  };
  const Case cases[] = {
      {"96 % of the picture", {{0, 0, 100, 96}}, 0},
      {"95 % of the picture", {{0, 0, 100, 95}}, 1},
      {"every border (a band along the top and a column down)",
       {{0, 0, 100, 40}, {45, 40, 10, 60}},
       0},
      {"three borders", {{0, 60, 100, 40}}, 1},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    cv::Mat foreground = cv::Mat::zeros(100, 100, CV_8UC1);
    for (const cv::Rect& area : c.areas) foreground(area).setTo(255);
    cv::Mat labels;
    EXPECT_EQ(foregroundInstances(foreground, labels), c.instances) << c.name;
    EXPECT_EQ(cv::countNonZero(labels) > 0, c.instances > 0) << c.name;
  }
}

// --- The seeds around a face ---

TEST(FaceSeeds, MarkTheFaceAndTorsoCoresTheHeadAndBodyAndTheBackgroundBands) {
  // A 40 x 50 face box (brows to chin) in a 200 x 240 copy.
  const WorkingFace face{80, 60, 40, 50};
  const cv::Mat seeds = faceSeeds(cv::Size(200, 240), {face});
  struct Case {
    const char* name;
    cv::Point at;
    int label;
  };
  const Case cases[] = {
      {"face core", {100, 85}, cv::GC_FGD},
      {"torso core", {100, 150}, cv::GC_FGD},
      {"hair above the brows", {100, 40}, cv::GC_PR_FGD},
      {"shoulder, a face width aside", {50, 140}, cv::GC_PR_FGD},
      {"the bottom under the face", {100, 239}, cv::GC_PR_FGD},
      {"top band", {100, 3}, cv::GC_BGD},
      {"left border beside the face", {2, 90}, cv::GC_BGD},
      {"right border beside the face", {197, 90}, cv::GC_BGD},
      {"left border below the chin", {2, 200}, cv::GC_PR_BGD},
      {"beside the head", {30, 60}, cv::GC_PR_BGD},
  };
  for (const Case& c : cases) EXPECT_EQ(seeds.at<std::uint8_t>(c.at), c.label) << c.name;

  // A head reaching the top takes the top band back.
  const cv::Mat high = faceSeeds(cv::Size(200, 240), {WorkingFace{80, 10, 40, 50}});
  EXPECT_EQ(high.at<std::uint8_t>(cv::Point(100, 2)), cv::GC_PR_FGD);
  EXPECT_EQ(high.at<std::uint8_t>(cv::Point(20, 2)), cv::GC_BGD);
}

// --- The on-device segmenter on drawn pictures ---

// A picture of premultiplied RGBA drawn with OpenCV (colours given as r, g, b).
Image drawn(int width, int height, cv::Scalar background,
            const std::function<void(cv::Mat&)>& draw) {
  cv::Mat rgba(height, width, CV_8UC4,
               cv::Scalar(background[0], background[1], background[2], 255));
  draw(rgba);
  return *Image::fromRGBA8Premultiplied(rgba.data, width, height, rgba.step);
}

// Counts the requests it serves and reports the faces it is given.
class CountingFaces : public FaceLandmarkService {
 public:
  explicit CountingFaces(std::vector<FaceObservation> faces) : faces_(std::move(faces)) {}
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    ++requests;
    return faces_;
  }
  mutable std::atomic<int> requests = 0;

 private:
  std::vector<FaceObservation> faces_;
};

class FailingFaces : public FaceLandmarkService {
 public:
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    throw VisionRequestError("no cascade");
  }
};

cv::Mat maskOf(const PixelBuffer& buffer) {
  return cv::Mat(buffer.height(), buffer.width(), CV_8UC1,
                 const_cast<std::uint8_t*>(buffer.baseAddress()), buffer.bytesPerRow());
}

// The share of the pixels where the soft mask (at 128 or more) and the truth disagree.
double disagreement(const PixelBuffer& soft, const cv::Mat& truth) {
  cv::Mat selected = maskOf(soft) >= 128, differ;
  cv::bitwise_xor(selected, truth, differ);
  return static_cast<double>(cv::countNonZero(differ)) / static_cast<double>(truth.total());
}

TEST(GrabCutSegmenter, FindsTwoObjectsOnAPlainBackgroundAsTwoInstances) {
  ScopedFaceLandmarkService noFaces(
      std::make_shared<CountingFaces>(std::vector<FaceObservation>{}));
  // 960 x 720: the working copy is reduced three times, to 320 x 240.
  cv::Mat truthFirst = cv::Mat::zeros(720, 960, CV_8UC1), truthSecond = truthFirst.clone();
  cv::circle(truthFirst, {650, 250}, 120, 255, cv::FILLED);
  cv::rectangle(truthSecond, cv::Rect(200, 380, 220, 300), 255, cv::FILLED);
  const Image picture = drawn(960, 720, {170, 180, 190}, [&](cv::Mat& m) {
    m.setTo(cv::Scalar(200, 40, 30, 255), truthFirst);
    m.setTo(cv::Scalar(30, 90, 40, 255), truthSecond);
  });
  const ImageRequestHandler handler(picture);
  const GrabCutSegmenter segmenter;
  const auto observations = segmenter.generateForegroundInstanceMask(handler);
  ASSERT_EQ(observations.size(), 1u);
  const InstanceMaskObservation& found = *observations[0];
  EXPECT_EQ(found.allInstances(), (std::set<int>{1, 2}));
  EXPECT_EQ(found.instanceMask().width(), 320);
  EXPECT_EQ(found.instanceMask().height(), 240);
  EXPECT_EQ(found.instanceMask().format(), PixelBufferFormat::oneComponent8);
  // The disc comes first from the top.
  EXPECT_EQ(found.instanceMask().row(250 / 3)[650 / 3], 1);
  EXPECT_EQ(found.instanceMask().row(530 / 3)[310 / 3], 2);

  cv::Mat both;
  cv::bitwise_or(truthFirst, truthSecond, both);
  struct Case {
    std::set<int> instances;
    const cv::Mat& truth;
  };
  const cv::Mat none = cv::Mat::zeros(720, 960, CV_8UC1);
  const Case cases[] = {{{1}, truthFirst}, {{2}, truthSecond}, {{1, 2}, both}, {{7}, none}};
  for (const Case& c : cases) {
    const PixelBuffer soft = found.generateScaledMask(c.instances, handler);
    ASSERT_EQ(soft.width(), 960);
    ASSERT_EQ(soft.height(), 720);
    // Edges are true to about a working pixel: the disagreement is a thin band.
    EXPECT_LT(disagreement(soft, c.truth), 0.01) << c.instances.size();
  }
  // Soft at the edge, full inside, empty outside.
  const PixelBuffer discBuffer = found.generateScaledMask({1}, handler);
  const cv::Mat disc = maskOf(discBuffer);
  EXPECT_EQ(disc.at<std::uint8_t>(250, 650), 255);
  EXPECT_EQ(disc.at<std::uint8_t>(5, 5), 0);
  const int edge = disc.at<std::uint8_t>(250, 770);
  EXPECT_GT(edge, 20);
  EXPECT_LT(edge, 235);
  // Without a face there are no people.
  EXPECT_TRUE(segmenter.generatePersonSegmentation(handler).empty());
}

TEST(GrabCutSegmenter, SeedsFromAFaceFindThePersonOnce) {
  // A skin-coloured head and neck on a light wall, and below a strip of wall a dark jacket
  // reaching the bottom: the jacket holds the torso core, so it belongs to the person.
  cv::Mat truth = cv::Mat::zeros(480, 400, CV_8UC1);
  cv::ellipse(truth, {200, 150}, {55, 75}, 0, 0, 360, 255, cv::FILLED);
  cv::rectangle(truth, cv::Rect(180, 210, 40, 40), 255, cv::FILLED);
  cv::ellipse(truth, {200, 480}, {170, 220}, 0, 180, 360, 255, cv::FILLED);
  const Image picture = drawn(400, 480, {225, 222, 215}, [&](cv::Mat& m) {
    m.setTo(cv::Scalar(40, 45, 70, 255), truth);
    cv::ellipse(m, {200, 150}, {55, 75}, 0, 0, 360, cv::Scalar(222, 170, 138, 255), cv::FILLED);
    cv::rectangle(m, cv::Rect(180, 210, 40, 40), cv::Scalar(205, 150, 120, 255), cv::FILLED);
  });
  // The face from the brows (y 115) to the chin (y 220), as the detector reports it: fractions
  // of the picture with the origin at the bottom-left.
  const auto faces = std::make_shared<CountingFaces>(std::vector<FaceObservation>{
      {RectF(150.0 / 400, (480.0 - 220) / 480, 100.0 / 400, 105.0 / 480), std::nullopt}});
  ScopedFaceLandmarkService scoped(faces);
  const ImageRequestHandler handler(picture);
  const GrabCutSegmenter segmenter;

  const auto people = segmenter.generatePersonSegmentation(handler);
  ASSERT_EQ(people.size(), 1u);
  ASSERT_TRUE(people[0].pixelBuffer.has_value());
  const PixelBuffer& person = *people[0].pixelBuffer;
  ASSERT_EQ(person.width(), 400);
  ASSERT_EQ(person.height(), 480);
  EXPECT_LT(disagreement(person, truth), 0.02);

  const auto instances = segmenter.generateForegroundInstanceMask(handler);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_LT(
      disagreement(instances[0]->generateScaledMask(instances[0]->allInstances(), handler), truth),
      0.02);
  // Both requests share one segmentation of the handler's picture.
  EXPECT_EQ(faces->requests, 1);
}

TEST(GrabCutSegmenter, FailsWhenFaceDetectionCannotRun) {
  ScopedFaceLandmarkService failing(std::make_shared<FailingFaces>());
  const Image picture = drawn(64, 64, {200, 200, 200}, [](cv::Mat&) {});
  const ImageRequestHandler handler(picture);
  const GrabCutSegmenter segmenter;
  EXPECT_THROW(segmenter.generateForegroundInstanceMask(handler), VisionRequestError);
  EXPECT_THROW(segmenter.generatePersonSegmentation(handler), VisionRequestError);
}

TEST(GrabCutSegmenter, APictureTooSmallToSeparateHasNoInstances) {
  ScopedFaceLandmarkService noFaces(
      std::make_shared<CountingFaces>(std::vector<FaceObservation>{}));
  const Image picture = drawn(6, 5, {10, 200, 10}, [](cv::Mat& m) {
    m.at<cv::Vec4b>(2, 2) = {255, 0, 0, 255};
  });
  const ImageRequestHandler handler(picture);
  EXPECT_TRUE(GrabCutSegmenter().generateForegroundInstanceMask(handler).empty());
}

// --- On the test portrait, with the on-device face detector ---

TEST(GrabCutSegmenter, FindsThePersonOfThePortrait) {
  for (const double scale : {1.0, 4.0}) {
    const std::optional<Image> photo = testing::testPhoto("grace_hopper.jpg", scale);
    if (!photo) GTEST_SKIP() << "photos/grace_hopper.jpg of the shared test data is absent";
    SCOPED_TRACE("scale " + std::to_string(scale));
    const ImageRequestHandler handler(*photo);
    const GrabCutSegmenter segmenter;
    const int W = photo->width(), H = photo->height();
    const auto check = [&](const PixelBuffer& soft, const char* request) {
      const cv::Mat mask = maskOf(soft);
      EXPECT_GE(mask.at<std::uint8_t>(H / 2, W / 2), 128) << request << ": the chest";
      EXPECT_GE(mask.at<std::uint8_t>(H / 3, W / 2), 128) << request << ": the face";
      EXPECT_LT(mask.at<std::uint8_t>(5, 5), 128) << request << ": the top-left corner";
      EXPECT_LT(mask.at<std::uint8_t>(5, W - 6), 128) << request << ": the top-right corner";
      const double share = cv::countNonZero(mask >= 128) / static_cast<double>(mask.total());
      EXPECT_GT(share, 0.15) << request;
      EXPECT_LT(share, 0.9) << request;
    };
    const auto people = segmenter.generatePersonSegmentation(handler);
    ASSERT_EQ(people.size(), 1u);
    check(*people[0].pixelBuffer, "person");
    const auto instances = segmenter.generateForegroundInstanceMask(handler);
    ASSERT_EQ(instances.size(), 1u);
    check(instances[0]->generateScaledMask(instances[0]->allInstances(), handler), "instances");
  }
}

}  // namespace
}  // namespace lumatel
