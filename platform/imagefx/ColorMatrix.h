// The colour matrix: each output channel a weighted sum of the input's unpremultiplied
// channels plus a bias. It makes silhouettes, single-colour tints and channel mixes.
#pragma once

#include <cstdint>

#include "platform/imagefx/FxFilter.h"
#include "platform/imagefx/FxImage.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {

// The rows of the matrix: output red = r · (red, green, blue, alpha) + bias.x, and so on; the
// default leaves every pixel as it is.
struct FxColorMatrix {
  FxVector4 r{1, 0, 0, 0};
  FxVector4 g{0, 1, 0, 0};
  FxVector4 b{0, 0, 1, 0};
  FxVector4 a{0, 0, 0, 1};
  FxVector4 bias{0, 0, 0, 0};
  friend bool operator==(const FxColorMatrix&, const FxColorMatrix&) = default;
};

namespace fx {

// The matrix in single precision, applied one premultiplied pixel at a time. Every caller that
// colours pixels the way the filter does goes through apply(), so their bytes agree.
class ColorMatrixKernel {
 public:
  explicit ColorMatrixKernel(const FxColorMatrix& matrix);

  // False when no row weighs the input's colour, so the output depends on its alpha alone.
  bool readsColour() const { return readsColour_; }

  // The input is unpremultiplied (a transparent pixel has colour 0), each channel's sum is held
  // to 0...1 (NaN counting as 0), and the colour is premultiplied by the new alpha.
  void apply(const std::uint8_t* in, std::uint8_t* out) const {
    const float alpha = static_cast<float>(in[3]) / 255.0f;
    float source[4] = {0, 0, 0, alpha};
    if (in[3] != 0) {
      const float a = in[3];
      for (int c = 0; c < 3; ++c) source[c] = static_cast<float>(in[c]) / a;
    }
    float sums[4];
    for (int row = 0; row < 4; ++row) {
      const float* m = weights_[row];
      sums[row] =
          m[0] * source[0] + m[1] * source[1] + m[2] * source[2] + m[3] * source[3] + bias_[row];
    }
    const float outAlpha = unit(sums[3]);
    for (int c = 0; c < 3; ++c) out[c] = toByte(unit(sums[c]) * outAlpha * 255.0f);
    out[3] = toByte(outAlpha * 255.0f);
  }

 private:
  static float unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

  float weights_[4][4];
  float bias_[4];
  bool readsColour_;
};

}  // namespace fx

// The matrix applied to every pixel of a colour image, over the image's extent. Throws
// FxFilterError for a mask.
FxImage colorMatrix(const FxImage& image, const FxColorMatrix& matrix);

}  // namespace lumatel
