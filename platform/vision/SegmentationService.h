// The segmentation service: foreground instances and people of a picture, one service per
// process, the on-device segmenter unless a test puts another in its place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/vision/ImageRequestHandler.h"
#include "platform/vision/PixelBuffer.h"

namespace lumatel {

// The foreground instances found in one picture.
class InstanceMaskObservation {
 public:
  virtual ~InstanceMaskObservation() = default;
  // The instance indices found (1, 2, ...), without the background.
  virtual const std::set<int>& allInstances() const = 0;
  // The label map: one byte per pixel over the whole picture at the service's own resolution,
  // 0 the background and k the pixels of instance k.
  virtual const PixelBuffer& instanceMask() const = 0;
  // A soft mask of the given instances (indices not found select nothing) at the size of the
  // handler's picture. Throws VisionRequestError when it cannot be made.
  virtual PixelBuffer generateScaledMask(const std::set<int>& instances,
                                         const ImageRequestHandler& handler) const = 0;
};

// The instances of a label map, whose soft masks are the chosen labels blurred by about one
// label pixel and scaled up with linear interpolation: what the on-device segmenter reports.
class LabelMapInstanceObservation : public InstanceMaskObservation {
 public:
  // `labels` is a one-byte buffer with its bytes; its instances are the labels 1 ... count.
  LabelMapInstanceObservation(PixelBuffer labels, int count);
  const std::set<int>& allInstances() const override { return instances_; }
  const PixelBuffer& instanceMask() const override { return labels_; }
  PixelBuffer generateScaledMask(const std::set<int>& instances,
                                 const ImageRequestHandler& handler) const override;

 private:
  PixelBuffer labels_;
  std::set<int> instances_;
};

// One person-segmentation result: a soft mask of the people at any resolution, or nothing.
struct PixelBufferObservation {
  std::optional<PixelBuffer> pixelBuffer;
};

class SegmentationService {
 public:
  virtual ~SegmentationService() = default;
  // The foreground instances of the handler's picture: no observation when there are none.
  // Throws VisionRequestError when the request cannot run. Safe from several threads at once.
  virtual std::vector<std::shared_ptr<const InstanceMaskObservation>>
  generateForegroundInstanceMask(const ImageRequestHandler& handler) const = 0;
  // The people of the handler's picture at the service's best quality: no observation when it
  // finds none. Throws VisionRequestError when the request cannot run.
  virtual std::vector<PixelBufferObservation> generatePersonSegmentation(
      const ImageRequestHandler& handler) const = 0;
};

// The service in force: the on-device segmenter (GrabCutSegmenter) unless replaced.
std::shared_ptr<const SegmentationService> segmentationService();
// Puts `service` in force (null brings back the on-device segmenter) and returns the one it
// replaced.
std::shared_ptr<const SegmentationService> replaceSegmentationService(
    std::shared_ptr<const SegmentationService> service);

// An observation with given parts, for tests: its soft masks come from `scaledMask`, which may
// throw to stand for a failing request.
class FixedInstanceMaskObservation : public InstanceMaskObservation {
 public:
  using ScaledMaskMaker = std::function<PixelBuffer(const std::set<int>& instances,
                                                    const ImageRequestHandler& handler)>;
  FixedInstanceMaskObservation(std::set<int> instances, PixelBuffer labels,
                               ScaledMaskMaker scaledMask)
      : instances_(std::move(instances)),
        labels_(std::move(labels)),
        scaledMask_(std::move(scaledMask)) {}
  const std::set<int>& allInstances() const override { return instances_; }
  const PixelBuffer& instanceMask() const override { return labels_; }
  PixelBuffer generateScaledMask(const std::set<int>& instances,
                                 const ImageRequestHandler& handler) const override {
    return scaledMask_(instances, handler);
  }

 private:
  std::set<int> instances_;
  PixelBuffer labels_;
  ScaledMaskMaker scaledMask_;
};

// A service that reports the same observations, exactly as given, for every picture.
class FixedSegmentationService : public SegmentationService {
 public:
  FixedSegmentationService(std::vector<std::shared_ptr<const InstanceMaskObservation>> instances,
                           std::vector<PixelBufferObservation> people)
      : instances_(std::move(instances)), people_(std::move(people)) {}
  std::vector<std::shared_ptr<const InstanceMaskObservation>> generateForegroundInstanceMask(
      const ImageRequestHandler&) const override {
    return instances_;
  }
  std::vector<PixelBufferObservation> generatePersonSegmentation(
      const ImageRequestHandler&) const override {
    return people_;
  }

 private:
  std::vector<std::shared_ptr<const InstanceMaskObservation>> instances_;
  std::vector<PixelBufferObservation> people_;
};

// Keeps a service in force for its lifetime, then puts the previous one back.
class ScopedSegmentationService {
 public:
  explicit ScopedSegmentationService(std::shared_ptr<const SegmentationService> service)
      : previous_(replaceSegmentationService(std::move(service))) {}
  ~ScopedSegmentationService() { replaceSegmentationService(std::move(previous_)); }
  ScopedSegmentationService(const ScopedSegmentationService&) = delete;
  ScopedSegmentationService& operator=(const ScopedSegmentationService&) = delete;

 private:
  std::shared_ptr<const SegmentationService> previous_;
};

}  // namespace lumatel
