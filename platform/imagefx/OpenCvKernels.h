// The OpenCV kernels the filters use, over our rasters and without exposing OpenCV: each
// reads the input through its edge rule and writes an output raster of the same size.
#pragma once

#include "platform/imagefx/FxImage.h"

namespace lumatel::fx {

// A Gaussian of standard deviation sigma over +-3 sigma, computed by OpenCV's fixed-point
// kernel on its own row stripes (which run on the same oneTBB pool as ours).
void openCvGaussian(const FxPlane& in, FxRaster& out, double sigma);
// The half-width of that kernel in pixels: OpenCV's own choice of size for bytes.
int openCvGaussianRadius(double sigma);
// The mean of the (2 radius + 1)^2 square around each pixel.
void openCvBoxMean(const FxPlane& in, FxRaster& out, int radius);
// The per-channel median of the 3 x 3 neighbourhood.
void openCvMedian3(const FxPlane& in, FxRaster& out);

}  // namespace lumatel::fx
