// Select subject: the segmentation service's foreground instances, or its people.
#include <algorithm>

#include "engine/tools/SmartSelection.h"
#include "platform/vision/SegmentationService.h"

namespace lumatel::SelectionTools {
namespace {

// The byte a soft value of 0.5 becomes in pixelBufferToMask: 0.5 x 255 + 0.5 = 128, so one half
// already counts as selected.
constexpr std::uint8_t kSelected = 128;

std::size_t selectedCount(const SelectionMask& mask) {
  return static_cast<std::size_t>(
      std::count_if(mask.begin(), mask.end(), [](std::uint8_t b) { return b >= kSelected; }));
}

}  // namespace

SelectionMask subjectMask(const RGBABuffer& picture) {
  const std::optional<Image> image = picture.makeCGImage();
  if (!image) throw VisionError::noSubject();
  const ImageRequestHandler handler(*image);
  const std::shared_ptr<const SegmentationService> service = segmentationService();
  const int width = picture.width(), height = picture.height();

  const auto instances = service->generateForegroundInstanceMask(handler);
  // An empty result, a null first observation or one without instances all lead on to the people
  // search instead of failing.
  if (!instances.empty() && instances.front() && !instances.front()->allInstances().empty()) {
    const InstanceMaskObservation& first = *instances.front();
    SelectionMask mask =
        pixelBufferToMask(first.generateScaledMask(first.allInstances(), handler), width, height);
    // One selected byte is enough here, unlike the share asked of people below. The mask is
    // returned with its soft values, not cut at the threshold.
    if (std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b >= kSelected; })) {
      return mask;
    }
  }

  // Nothing stood out as an instance: the people of the picture, when they cover more than a
  // hundredth of it.
  const std::vector<PixelBufferObservation> people = service->generatePersonSegmentation(handler);
  if (people.empty() || !people.front().pixelBuffer) throw VisionError::noSubject();
  SelectionMask mask = pixelBufferToMask(*people.front().pixelBuffer, width, height);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Exactly a hundredth is still too little: 1000 x 1000 pixels need at least 10001 selected
  // bytes. Below 100 pixels the quotient is 0, so a mask with nothing selected is still refused.
  if (selectedCount(mask) <= pixels / 100) throw VisionError::noSubject();
  return mask;
}

}  // namespace lumatel::SelectionTools
