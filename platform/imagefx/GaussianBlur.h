// The Gaussian blur of colour images and 8-bit masks: the primitive behind the blur, sharpen,
// glow and edge filters, and the one the selection and retouch code chain.
#pragma once

#include <array>

#include "platform/imagefx/FxImage.h"

namespace lumatel {

// The largest standard deviation computed; larger values blur as much as this one.
inline constexpr double kMaxGaussianSigma = 1000;

// Blurs with standard deviation sigma (pixels) over the input's extent, reading outside it
// through the input's edge rule (clamp an image first to keep its edges from darkening).
// Sigma 0 or less (or NaN) leaves the pixels unchanged.
FxImage gaussianBlur(const FxImage& image, double sigma);

// How many pixels beyond its input's visible pixels the blur of that sigma can reach: past it
// the blur of a transparent surrounding stays exactly 0. Callers that blur only a region use it
// to know how far to look.
int gaussianBlurReach(double sigma);

// Up to this deviation the blur is OpenCV's exact kernel; beyond it a cascade of box means,
// whose cost does not depend on sigma, stands in for it.
inline constexpr double kDirectGaussianSigmaLimit = 12;
// The box means of the cascade: enough that it stays within 2 levels of the exact Gaussian on
// photographs.
inline constexpr int kCascadeBoxes = 6;

// The radii of the box means the cascade runs for sigma (beyond kDirectGaussianSigmaLimit).
std::array<int, kCascadeBoxes> gaussianCascadeRadii(double sigma);

}  // namespace lumatel
