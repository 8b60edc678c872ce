// The filters that remove noise: the 3 x 3 median, and noise reduction, which smooths small
// changes of luminance and sharpens large ones.
#include <cmath>
#include <vector>

#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"
#include "platform/imagefx/OpenCvKernels.h"

namespace lumatel {
namespace {

// The local mean that noise reduction compares each pixel with and blends towards.
constexpr double kNoiseSmoothingSigma = 1.5;

FxImage medianFilter(const FxImage& image) {
  return fx::deferredOutput(image.plane(),
                            [](const FxPlane& in, FxRaster& out) { fx::openCvMedian3(in, out); });
}

// With m the local mean and e = |Y(pixel) - Y(m)| (luminance, 0...1): below the noise level
// the pixel becomes m; from twice the level on it is sharpened, pixel + sharpness (pixel - m);
// in between it moves linearly from one to the other.
FxImage noiseReduction(const FxImage& image, double noiseLevel, double sharpness) {
  const FxPlane in = image.plane();
  const float level = static_cast<float>(fx::saneValue(noiseLevel, 0, 1, 0));
  const float amount = static_cast<float>(fx::saneValue(sharpness, -10, 10, 0));
  const int w = in.raster->width();
  return fx::combineWithBlur(
      in, kNoiseSmoothingSigma,
      [=](const std::uint8_t* p, const std::uint8_t* m, std::uint8_t* target) {
        for (int x = 0; x < w * 4; x += 4) {
          const float difference = std::fabs(fx::luminance(p[x], p[x + 1], p[x + 2]) -
                                             fx::luminance(m[x], m[x + 1], m[x + 2])) /
                                   255.0f;
          float edge = 1.0f;
          if (level > 0) edge = std::clamp((difference - level) / level, 0.0f, 1.0f);
          for (int c = 0; c < 4; ++c) {
            const float pixel = p[x + c], local = m[x + c];
            const float sharpened = pixel + amount * (pixel - local);
            target[x + c] = fx::toByte(local + edge * (sharpened - local));
          }
        }
      });
}

}  // namespace

void addNoiseFilters(std::vector<FxFilterSpec>& filters) {
  filters.push_back({"CIMedianFilter",
                     {},
                     [](const FxImage& image, const FxInputs&) { return medianFilter(image); },
                     true});
  filters.push_back({"CINoiseReduction",
                     {{"inputNoiseLevel", 0.02}, {"inputSharpness", 0.4}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return noiseReduction(image, inputs.number("inputNoiseLevel"),
                                             inputs.number("inputSharpness"));
                     }});
}

}  // namespace lumatel
