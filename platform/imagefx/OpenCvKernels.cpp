#include "platform/imagefx/OpenCvKernels.h"

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/imagefx/FxKernels.h"

namespace lumatel::fx {
namespace {

cv::Mat matOver(const FxRaster& raster) {
  const int type = raster.format() == FxFormat::rgba8 ? CV_8UC4 : CV_8UC1;
  return cv::Mat(raster.height(), raster.width(), type, const_cast<std::uint8_t*>(raster.data()),
                 raster.rowBytes());
}

int borderOf(const FxPlane& plane) {
  return plane.edge == FxEdge::clamp ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT;
}

bool isEmpty(const FxRaster& raster) { return raster.width() == 0 || raster.height() == 0; }

}  // namespace

int openCvGaussianRadius(double sigma) { return (cvRound(sigma * 3 * 2 + 1) | 1) / 2; }

void openCvGaussian(const FxPlane& in, FxRaster& out, double sigma) {
  if (isEmpty(out)) return;
  const cv::Mat source = matOver(*in.raster);
  cv::Mat destination = matOver(out);
  // The size OpenCV would pick for bytes, given explicitly so that the reach is known.
  const int side = 2 * openCvGaussianRadius(sigma) + 1;
  cv::GaussianBlur(source, destination, cv::Size(side, side), sigma, sigma, borderOf(in));
}

void openCvBoxMean(const FxPlane& in, FxRaster& out, int radius) {
  if (isEmpty(out)) return;
  const cv::Mat source = matOver(*in.raster);
  cv::Mat destination = matOver(out);
  const int side = 2 * radius + 1;
  // Bands of a whole picture: OpenCV reads each band's halo from the rows around it and
  // applies the border rule only at the picture's own edges.
  forEachBand(out.height(), 32, [&](int first, int end) {
    cv::Mat band = destination.rowRange(first, end);
    cv::blur(source.rowRange(first, end), band, cv::Size(side, side), cv::Point(-1, -1),
             borderOf(in));
  });
}

void openCvMedian3(const FxPlane& in, FxRaster& out) {
  if (isEmpty(out)) return;
  const int w = out.width();
  const std::size_t pixelBytes = static_cast<std::size_t>(out.channels());
  // OpenCV's median treats its input as the whole picture, so each band gets a one-pixel
  // halo read through our own edge rule.
  forEachBand(out.height(), 32, [&](int first, int end) {
    FxRaster padded = paddedCopy(in, -1, first - 1, w + 2, end - first + 2);
    cv::Mat filtered;
    cv::medianBlur(matOver(padded), filtered, 3);
    for (int y = first; y < end; ++y) {
      std::memcpy(out.row(y), filtered.ptr(y - first + 1) + pixelBytes, w * pixelBytes);
    }
  });
}

}  // namespace lumatel::fx
