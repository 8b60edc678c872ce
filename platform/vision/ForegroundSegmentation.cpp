#include "platform/vision/ForegroundSegmentation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

// grabCut's iterations: each refits both colour models and recuts the graph; past five the
// labels of a 320-pixel copy hardly move.
constexpr int kGrabCutIterations = 5;
// A copy narrower than this gives grabCut too few border samples to model a background.
constexpr int kMinWorkingSide = 8;
// grabCut fits five colour clusters to each side and needs at least that many samples of each.
constexpr int kColourClusters = 5;

constexpr double kBorderInset = 0.05;
constexpr double kMaxForegroundShare = 0.95;
constexpr double kMinInstanceShare = 0.01;
constexpr double kSoftMaskSigma = 1.0;
// The torso core, in face heights below the top of the face box (the brows).
constexpr double kTorsoTop = 1.5;
constexpr double kTorsoBottom = 2.5;

// The pixels whose centres lie in [x0, x1) x [y0, y1), cut to the picture.
cv::Rect pixelsIn(double x0, double y0, double x1, double y1, cv::Size size) {
  const auto edge = [](double v, int limit) {
    return static_cast<int>(std::clamp(std::ceil(v - 0.5), 0.0, static_cast<double>(limit)));
  };
  const int left = edge(x0, size.width), right = edge(x1, size.width);
  const int top = edge(y0, size.height), bottom = edge(y1, size.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void label(cv::Mat& seeds, const cv::Rect& area, int value) {
  if (!area.empty()) seeds(area).setTo(value);
}

int inset(int side) { return std::max(1, static_cast<int>(std::lround(kBorderInset * side))); }

bool enoughOfBothSides(const cv::Mat& seeds) {
  int background = 0, foreground = 0;
  for (int y = 0; y < seeds.rows; ++y) {
    const std::uint8_t* row = seeds.ptr<std::uint8_t>(y);
    for (int x = 0; x < seeds.cols; ++x) ++((row[x] & 1) ? foreground : background);
  }
  return background >= kColourClusters && foreground >= kColourClusters;
}

// GC_FGD and GC_PR_FGD are the odd labels.
cv::Mat foregroundOf(const cv::Mat& labels) {
  cv::Mat foreground;
  cv::bitwise_and(labels, cv::Scalar(1), foreground);
  return foreground * 255;
}

bool touchesAllBorders(const cv::Mat& mask) {
  const int w = mask.cols, h = mask.rows;
  return cv::countNonZero(mask.row(0)) > 0 && cv::countNonZero(mask.row(h - 1)) > 0 &&
         cv::countNonZero(mask.col(0)) > 0 && cv::countNonZero(mask.col(w - 1)) > 0;
}

// The pixel at (x, y), or nothing outside the picture.
std::optional<cv::Point> pixelAt(double x, double y, cv::Size size) {
  const double px = std::floor(x), py = std::floor(y);
  if (px < 0 || py < 0 || px >= size.width || py >= size.height) return std::nullopt;
  return cv::Point(static_cast<int>(px), static_cast<int>(py));
}

}  // namespace

cv::Mat faceSeeds(cv::Size size, const std::vector<WorkingFace>& faces) {
  cv::Mat seeds(size, CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
  const double w = size.width, h = size.height;
  double lowestChin = 0;
  for (const WorkingFace& f : faces) lowestChin = std::max(lowestChin, f.y + f.height);

  // Background first, so that a head reaching the top or a border takes those pixels back.
  label(seeds, pixelsIn(0, 0, w, inset(size.height), size), cv::GC_BGD);
  const int border = inset(size.width);
  label(seeds, pixelsIn(0, 0, border, lowestChin, size), cv::GC_BGD);
  label(seeds, pixelsIn(w - border, 0, w, lowestChin, size), cv::GC_BGD);

  // The face box runs from the brows to the chin: the hair reaches about 0.6 of it higher, the
  // shoulders about a face width to either side.
  for (const WorkingFace& f : faces) {
    const double cx = f.x + f.width / 2;
    label(seeds, pixelsIn(cx - 1.5 * f.width, f.y + 0.5 * f.height, cx + 1.5 * f.width, h, size),
          cv::GC_PR_FGD);
    const cv::Point centre(static_cast<int>(std::lround(cx)),
                           static_cast<int>(std::lround(f.y + 0.3 * f.height)));
    const cv::Size axes(static_cast<int>(std::lround(0.75 * f.width)),
                        static_cast<int>(std::lround(0.9 * f.height)));
    cv::ellipse(seeds, centre, axes, 0, 0, 360, cv::Scalar(cv::GC_PR_FGD), cv::FILLED);
  }
  for (const WorkingFace& f : faces) {
    const double cx = f.x + f.width / 2;
    label(seeds,
          pixelsIn(f.x + 0.2 * f.width, f.y + 0.15 * f.height, f.x + 0.8 * f.width,
                   f.y + 0.85 * f.height, size),
          cv::GC_FGD);
    label(seeds,
          pixelsIn(cx - 0.4 * f.width, f.y + kTorsoTop * f.height, cx + 0.4 * f.width,
                   f.y + kTorsoBottom * f.height, size),
          cv::GC_FGD);
  }
  return seeds;
}

cv::Mat segmentForeground(const cv::Mat& rgb, const std::vector<WorkingFace>& faces) {
  if (rgb.cols < kMinWorkingSide || rgb.rows < kMinWorkingSide) {
    return cv::Mat::zeros(rgb.size(), CV_8UC1);
  }
  cv::Mat labels, backgroundModel, foregroundModel;
  try {
    if (faces.empty()) {
      const int x = inset(rgb.cols), y = inset(rgb.rows);
      const cv::Rect inside(x, y, rgb.cols - 2 * x, rgb.rows - y);
      cv::grabCut(rgb, labels, inside, backgroundModel, foregroundModel, kGrabCutIterations,
                  cv::GC_INIT_WITH_RECT);
    } else {
      labels = faceSeeds(rgb.size(), faces);
      // A face filling the whole copy leaves nothing to model the background with.
      if (enoughOfBothSides(labels)) {
        cv::grabCut(rgb, labels, cv::Rect(), backgroundModel, foregroundModel, kGrabCutIterations,
                    cv::GC_INIT_WITH_MASK);
      }
    }
  } catch (const cv::Exception&) {
    throw VisionRequestError("Subject detection could not separate this picture's foreground.");
  }
  return foregroundOf(labels);
}

int foregroundInstances(const cv::Mat& foreground, cv::Mat& labels) {
  labels = cv::Mat::zeros(foreground.size(), CV_8UC1);
  const double area = static_cast<double>(foreground.total());
  const int covered = cv::countNonZero(foreground);
  if (covered == 0 || covered > kMaxForegroundShare * area || touchesAllBorders(foreground)) {
    return 0;
  }
  cv::Mat components, stats, centroids;
  const int found =
      cv::connectedComponentsWithStats(foreground != 0, components, stats, centroids, 8, CV_32S);
  // Numbered by first pixel, so that the numbers do not depend on how OpenCV splits its work.
  std::vector<int> number(static_cast<std::size_t>(found), -1);
  number[0] = 0;
  int count = 0;
  for (int y = 0; y < components.rows; ++y) {
    const int* in = components.ptr<int>(y);
    std::uint8_t* out = labels.ptr<std::uint8_t>(y);
    for (int x = 0; x < components.cols; ++x) {
      int& n = number[static_cast<std::size_t>(in[x])];
      if (n < 0) {
        n = stats.at<int>(in[x], cv::CC_STAT_AREA) > kMinInstanceShare * area ? ++count : 0;
      }
      out[x] = static_cast<std::uint8_t>(n);
    }
  }
  return count;
}

cv::Mat componentsOfPeople(const cv::Mat& foreground, const std::vector<WorkingFace>& faces) {
  cv::Mat components;
  const int found = cv::connectedComponents(foreground != 0, components, 8, CV_32S);
  std::vector<std::uint8_t> chosen(static_cast<std::size_t>(found), 0);
  const auto choose = [&](std::optional<cv::Point> at) {
    if (!at) return;
    const int component = components.at<int>(*at);
    if (component != 0) chosen[static_cast<std::size_t>(component)] = 255;
  };
  for (const WorkingFace& f : faces) {
    const double cx = f.x + f.width / 2;
    choose(pixelAt(cx, f.y + 0.5 * f.height, foreground.size()));
    choose(pixelAt(cx, f.y + (kTorsoTop + kTorsoBottom) / 2 * f.height, foreground.size()));
  }
  cv::Mat person(foreground.size(), CV_8UC1);
  for (int y = 0; y < components.rows; ++y) {
    const int* in = components.ptr<int>(y);
    std::uint8_t* out = person.ptr<std::uint8_t>(y);
    for (int x = 0; x < components.cols; ++x) out[x] = chosen[static_cast<std::size_t>(in[x])];
  }
  return person;
}

PixelBuffer scaledSoftMask(const cv::Mat& binary, int width, int height) {
  cv::Mat soft;
  cv::GaussianBlur(binary, soft, cv::Size(0, 0), kSoftMaskSigma, 0, cv::BORDER_REPLICATE);
  auto scaled = std::make_shared<cv::Mat>();
  cv::resize(soft, *scaled, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
  const std::uint8_t* first = scaled->data;
  const std::size_t rowBytes = scaled->step;
  return PixelBuffer(width, height, rowBytes, PixelBufferFormat::oneComponent8,
                     std::shared_ptr<const std::uint8_t>(std::move(scaled), first),
                     rowBytes * static_cast<std::size_t>(height));
}

ForegroundSegmentation segmentation(const cv::Mat& rgb, const std::vector<WorkingFace>& faces) {
  ForegroundSegmentation result;
  const cv::Mat foreground = segmentForeground(rgb, faces);
  result.instanceCount = foregroundInstances(foreground, result.instances);
  if (!faces.empty()) result.person = componentsOfPeople(foreground, faces);
  return result;
}

}  // namespace lumatel
