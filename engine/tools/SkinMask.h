// The skin mask together with the rectangle outside which it is certainly 0: skin smoothing
// works inside that rectangle only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"
#include "engine/tools/FaceInfo.h"

namespace lumatel::FaceTools {

struct SkinMask {
  std::vector<std::uint8_t> mask;  // width x height bytes
  IRect area;                      // every non-zero byte lies inside; empty when there is none
};

SkinMask skinMaskWithArea(const RGBABuffer& picture, const std::vector<FaceInfo>& faces);

// Its two steps: the face ellipses with their cut-outs, kept where the colour is skin-like;
// then the blur of deviation sigma, computed only where it can be non-zero.
SkinMask drawnSkin(const RGBABuffer& picture, const std::vector<FaceInfo>& faces);
void soften(SkinMask& skin, int width, int height, double sigma);

// The mask pass with a Gaussian of deviation sigma over a whole width x height mask.
std::vector<std::uint8_t> blurredMask(const std::vector<std::uint8_t>& mask, int width, int height,
                                      double sigma);

// How far a Gaussian of this deviation reaches, in whole pixels, with room to spare: outside a
// rectangle grown by it, the blur of what lies inside is 0, and inside the rectangle only
// pixels within the grown one matter.
std::int64_t gaussianReach(double sigma);

// The widest face box, 0 without faces.
double widestFace(const std::vector<FaceInfo>& faces);

}  // namespace lumatel::FaceTools
