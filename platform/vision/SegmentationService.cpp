/*
 * Holds the process-wide choice of segmenter and turns label maps into soft masks. A mutex guards
 * the replacement; an empty one means the on-device segmenter, built on first use. Callers share
 * ownership, so a service stays alive for them after a swap.
 */
#include "platform/vision/SegmentationService.h"

#include <array>
#include <mutex>
#include <opencv2/core.hpp>
#include <stdexcept>

#include "platform/vision/ForegroundSegmentation.h"
#include "platform/vision/GrabCutSegmenter.h"

namespace lumatel {
namespace {

std::mutex serviceMutex;
std::shared_ptr<const SegmentationService> replacement;

const std::shared_ptr<const SegmentationService>& onDeviceSegmenter() {
  static const std::shared_ptr<const SegmentationService> segmenter =
      std::make_shared<GrabCutSegmenter>();
  return segmenter;
}

}  // namespace

std::shared_ptr<const SegmentationService> segmentationService() {
  std::lock_guard lock(serviceMutex);
  return replacement ? replacement : onDeviceSegmenter();
}

std::shared_ptr<const SegmentationService> replaceSegmentationService(
    std::shared_ptr<const SegmentationService> service) {
  std::lock_guard lock(serviceMutex);
  // Not null even without a replacement: the on-device segmenter is returned then, so handing the
  // result back later restores the same service.
  std::shared_ptr<const SegmentationService> previous =
      replacement ? std::move(replacement) : onDeviceSegmenter();
  replacement = std::move(service);
  return previous;
}

LabelMapInstanceObservation::LabelMapInstanceObservation(PixelBuffer labels, int count)
    : labels_(std::move(labels)) {
  if (labels_.format() != PixelBufferFormat::oneComponent8 || !labels_.baseAddress()) {
    throw std::invalid_argument("label map: one byte per pixel, with its bytes, is needed");
  }
  for (int k = 1; k <= count; ++k) instances_.insert(k);
}

PixelBuffer LabelMapInstanceObservation::generateScaledMask(
    const std::set<int>& instances, const ImageRequestHandler& handler) const {
  // A lookup table from label to mask byte: with count 3, asking for {2, 7} sets only entry 2 to
  // 255, and the background's entry 0 stays 0.
  std::array<std::uint8_t, 256> chosen{};
  for (const int k : instances) {
    if (k > 0 && k < 256 && instances_.count(k) != 0) chosen[static_cast<std::size_t>(k)] = 255;
  }
  // Wraps the label bytes without a copy; cv::Mat wants a non-const pointer, but LUT only reads
  // through it.
  const cv::Mat labels(labels_.height(), labels_.width(), CV_8UC1,
                       const_cast<std::uint8_t*>(labels_.baseAddress()), labels_.bytesPerRow());
  cv::Mat binary;
  cv::LUT(labels, cv::Mat(1, 256, CV_8UC1, chosen.data()), binary);
  return scaledSoftMask(binary, handler.width(), handler.height());
}

}  // namespace lumatel
