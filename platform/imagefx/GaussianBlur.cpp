#include "platform/imagefx/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/imagefx/FxKernels.h"
#include "platform/imagefx/GaussianCascade.h"
#include "platform/imagefx/OpenCvKernels.h"

namespace lumatel {
namespace {

using cascade::Radii;
using cascade::reachFrom;

// Up to this deviation OpenCV's exact kernel (6 sigma + 1 taps) is fast enough.
constexpr double kDirectSigmaLimit = kDirectGaussianSigmaLimit;

// The radii of the cascade's box means whose combined variance comes closest to sigma^2: widths
// of two neighbouring odd sizes, as many of the smaller as keeps the variance nearest.
Radii cascadeRadii(double sigma) {
  constexpr int n = kCascadeBoxes;
  const double variance = sigma * sigma;
  const double ideal = std::sqrt(12.0 * variance / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const double smaller = std::round(
      (12.0 * variance - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0));
  const int m = static_cast<int>(std::clamp(smaller, 0.0, static_cast<double>(n)));
  Radii radii{};
  for (int i = 0; i < n; ++i) radii[i] = ((i < m ? lower : lower + 2) - 1) / 2;
  return radii;
}

}  // namespace

Radii gaussianCascadeRadii(double sigma) { return cascadeRadii(sigma); }

int gaussianBlurReach(double sigma) {
  sigma = fx::saneValue(sigma, 0, kMaxGaussianSigma, 0);
  if (sigma <= 0) return 0;
  if (sigma <= kDirectSigmaLimit) return fx::openCvGaussianRadius(sigma);
  return reachFrom(cascadeRadii(sigma), 0);
}

FxImage gaussianBlur(const FxImage& image, double sigma) {
  const FxPlane in = image.plane();
  sigma = fx::saneValue(sigma, 0, kMaxGaussianSigma, 0);
  if (sigma <= 0) return fx::copyOf(in);
  return fx::deferredOutput(in, [sigma](const FxPlane& in, FxRaster& out) {
    if (out.width() == 0 || out.height() == 0) return;
    if (sigma <= kDirectSigmaLimit) {
      fx::openCvGaussian(in, out, sigma);
    } else if (out.format() == FxFormat::rgba8) {
      cascade::kernels().rgba(in, out, cascadeRadii(sigma));
    } else {
      cascade::kernels().grey(in, out, cascadeRadii(sigma));
    }
  });
}

}  // namespace lumatel
