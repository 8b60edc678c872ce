/*
 * Turns a colour matrix into a filter over whole images. The double-precision matrix first becomes
 * a single-precision kernel, which also notes whether any row weighs colour. That flag picks the
 * path for the image: a matrix that reads colour runs the kernel on each pixel, while any other
 * looks its results up by alpha in a table. The registered filter gathers its five vector inputs
 * into a matrix and goes through the same function.
 */
#include "platform/imagefx/ColorMatrix.h"

#include <array>

#include "platform/imagefx/FxFilterSpec.h"

namespace lumatel {
namespace fx {

ColorMatrixKernel::ColorMatrixKernel(const FxColorMatrix& matrix) {
  const FxVector4* rows[4] = {&matrix.r, &matrix.g, &matrix.b, &matrix.a};
  const double bias[4] = {matrix.bias.x, matrix.bias.y, matrix.bias.z, matrix.bias.w};
  readsColour_ = false;
  for (int row = 0; row < 4; ++row) {
    const FxVector4& v = *rows[row];
    weights_[row][0] = static_cast<float>(v.x);
    weights_[row][1] = static_cast<float>(v.y);
    weights_[row][2] = static_cast<float>(v.z);
    weights_[row][3] = static_cast<float>(v.w);
    bias_[row] = static_cast<float>(bias[row]);
    // A NaN weight is not 0: it reaches the sum whatever the colour.
    readsColour_ = readsColour_ || !(v.x == 0 && v.y == 0 && v.z == 0);
  }
}

}  // namespace fx

FxImage colorMatrix(const FxImage& image, const FxColorMatrix& matrix) {
  if (image.format() != FxFormat::rgba8) {
    throw FxFilterError("The colour matrix works on colour images only.");
  }
  const FxPlane in = image.plane();
  // The kernel is captured by value because the matrix may be a temporary, as it is in the filter
  // registered below.
  return fx::deferredOutput(
      in, [kernel = fx::ColorMatrixKernel(matrix)](const FxPlane& in, FxRaster& out) {
        // When only alpha matters (silhouettes, tints) the 256 possible results are made once
        // through the same kernel, so the table gives the very bytes the kernel would.
        std::array<std::uint32_t, 256> table{};
        if (!kernel.readsColour()) {
          for (int a = 0; a < 256; ++a) {
            // Colour 0 can stand for any colour, since its weights are all 0 here. With zero
            // colour rows, bias.x 1 and alpha row (0, 0, 0, 1), a = 255 gives 255, 0, 0, 255 and a
            // = 0 gives four zeros.
            const std::uint8_t pixel[4] = {0, 0, 0, static_cast<std::uint8_t>(a)};
            kernel.apply(pixel, reinterpret_cast<std::uint8_t*>(&table[a]));
          }
        }
        fx::forEachBand(out.height(), 16, [&](int first, int end) {
          for (int y = first; y < end; ++y) {
            const std::uint8_t* source = in.raster->row(y);
            std::uint8_t* target = out.row(y);
            if (kernel.readsColour()) {
              for (int x = 0; x < out.width(); ++x) kernel.apply(source + x * 4, target + x * 4);
            } else {
              for (int x = 0; x < out.width(); ++x) {
                // Copying the four bytes as apply() stored them keeps the channel order whatever
                // the machine's byte order.
                std::memcpy(target + x * 4, &table[source[x * 4 + 3]], 4);
              }
            }
          }
        });
      });
}

void addColorFilters(std::vector<FxFilterSpec>& filters) {
  const FxColorMatrix identity;
  filters.push_back({"CIColorMatrix",
                     {{"inputRVector", identity.r},
                      {"inputGVector", identity.g},
                      {"inputBVector", identity.b},
                      {"inputAVector", identity.a},
                      {"inputBiasVector", identity.bias}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return colorMatrix(
                           image, {inputs.vector4("inputRVector"), inputs.vector4("inputGVector"),
                                   inputs.vector4("inputBVector"), inputs.vector4("inputAVector"),
                                   inputs.vector4("inputBiasVector")});
                     }});
}

}  // namespace lumatel
