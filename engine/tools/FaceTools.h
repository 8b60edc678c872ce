// Face-aware operations: finding faces with their landmarks, the mask of their skin, and skin
// smoothing by frequency separation under that mask.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/tools/FaceInfo.h"

namespace lumatel::FaceTools {

// The faces of the picture, in the detector's order, through the process-wide face-landmark
// service. No face gives an empty list, and so does a picture that cannot be made into an
// image; throws VisionRequestError when the detection itself cannot run.
std::vector<FaceInfo> faces(const RGBABuffer& picture);

// One byte per pixel, rows from the top: 255 on the skin of the faces, 0 elsewhere, soft at
// the edges. An ellipse over each face with the eyes, brows, lips and nostrils cut out, kept
// where the colour is skin-like, then blurred by 0.03 of the widest face box (3 without
// faces).
std::vector<std::uint8_t> skinMask(const RGBABuffer& picture, const std::vector<FaceInfo>& faces);

// A copy of the picture whose skin, under the skin mask, moves toward a strongly blurred copy
// with part of its fine texture put back, less across edges. Strength 0...100 (more acts as
// 100); no faces or a strength of 0 or less give an unchanged copy.
RGBABuffer smoothSkin(const RGBABuffer& picture, const std::vector<FaceInfo>& faces,
                      double strength);

}  // namespace lumatel::FaceTools
