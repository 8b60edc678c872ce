// The sharpening filters: the unsharp mask on every channel, and luminance sharpening, which
// adds the same detail to red, green and blue so that colours do not fringe.
#include <cmath>
#include <vector>

#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

constexpr double kMaxSharpenAmount = 100;

// pixel + intensity (pixel - gaussian(pixel)), on each premultiplied channel.
FxImage unsharpMask(const FxImage& image, double radius, double intensity) {
  const FxPlane in = image.plane();
  const float amount =
      static_cast<float>(fx::saneValue(intensity, -kMaxSharpenAmount, kMaxSharpenAmount, 0));
  const std::size_t bytes = in.raster->rowBytes();
  return fx::combineWithBlur(
      in, radius, [=](const std::uint8_t* p, const std::uint8_t* b, std::uint8_t* target) {
        for (std::size_t i = 0; i < bytes; ++i) {
          const float pixel = p[i];
          target[i] = fx::toByte(pixel + amount * (pixel - static_cast<float>(b[i])));
        }
      });
}

// Red, green and blue each gain sharpness (Y(pixel) - Y(gaussian(pixel))), Y being the
// luminance; alpha is kept.
FxImage sharpenLuminance(const FxImage& image, double sharpness, double radius) {
  const FxPlane in = image.plane();
  const float amount =
      static_cast<float>(fx::saneValue(sharpness, -kMaxSharpenAmount, kMaxSharpenAmount, 0));
  const int w = in.raster->width();
  return fx::combineWithBlur(
      in, radius, [=](const std::uint8_t* p, const std::uint8_t* b, std::uint8_t* target) {
        for (int x = 0; x < w * 4; x += 4) {
          const float detail = amount * (fx::luminance(p[x], p[x + 1], p[x + 2]) -
                                         fx::luminance(b[x], b[x + 1], b[x + 2]));
          for (int c = 0; c < 3; ++c) target[x + c] = fx::toByte(p[x + c] + detail);
          target[x + 3] = p[x + 3];
        }
      });
}

}  // namespace

void addSharpenFilters(std::vector<FxFilterSpec>& filters) {
  filters.push_back({"CIUnsharpMask",
                     {{"inputRadius", 2.5}, {"inputIntensity", 0.5}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return unsharpMask(image, inputs.number("inputRadius"),
                                          inputs.number("inputIntensity"));
                     }});
  filters.push_back({"CISharpenLuminance",
                     {{"inputSharpness", 0.4}, {"inputRadius", 1.69}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return sharpenLuminance(image, inputs.number("inputSharpness"),
                                               inputs.number("inputRadius"));
                     }});
}

}  // namespace lumatel
