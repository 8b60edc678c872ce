// The on-device segmenter: foreground instances and people by OpenCV's grabCut on a colour
// copy of the picture at most 320 pixels long, seeded from the faces that the face-landmark
// service finds. A heuristic, not a learned model (none ships with Debian, and none may be
// fetched): good on one subject over a plain or contrasting background and on frontal people,
// poor on clutter, groups and subjects coloured like their background; edges are true to about
// one working pixel.
#pragma once

#include "platform/vision/SegmentationService.h"

namespace lumatel {

class GrabCutSegmenter : public SegmentationService {
 public:
  // One observation whose instances are the foreground's large components; none when there
  // are none. The segmentation is made once per handler and shared with the person request.
  // Throws VisionRequestError when face detection or grabCut cannot run.
  std::vector<std::shared_ptr<const InstanceMaskObservation>> generateForegroundInstanceMask(
      const ImageRequestHandler& handler) const override;
  // The face-seeded foreground's components holding a face, at the picture's size; no
  // observation when no face is found.
  std::vector<PixelBufferObservation> generatePersonSegmentation(
      const ImageRequestHandler& handler) const override;
};

}  // namespace lumatel
