#include "platform/vision/ImageRequestHandler.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/graphics/QtInterop.h"
#include "platform/vision/RequestAnalysis.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

// Block means of the luma (BT.601 weights in 8-bit fixed point, as OpenCV's grey conversion)
// over factor x factor blocks, one pass over the picture: area averaging by a whole factor,
// which keeps the analysed copy small without a full-size grey picture in between.
cv::Mat blockMeanLuma(const QImage& rgba, int factor) {
  const int width = rgba.width(), height = rgba.height();
  const int outWidth = std::max(1, width / factor), outHeight = std::max(1, height / factor);
  cv::Mat grey(outHeight, outWidth, CV_8UC1);
  concurrentPerform(static_cast<std::size_t>(outHeight), [&](std::size_t row) {
    const int y0 = static_cast<int>(row) * factor;
    const int y1 = std::min(height, y0 + factor);
    std::uint8_t* out = grey.ptr<std::uint8_t>(static_cast<int>(row));
    for (int i = 0; i < outWidth; ++i) {
      const int x0 = i * factor;
      const int x1 = std::min(width, x0 + factor);
      std::uint64_t sum = 0;
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* p = rgba.constScanLine(y) + static_cast<std::size_t>(x0) * 4;
        std::uint32_t rowSum = 0;
        for (int x = x0; x < x1; ++x, p += 4) rowSum += 77u * p[0] + 150u * p[1] + 29u * p[2];
        sum += rowSum;
      }
      const std::uint64_t count = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0) * 256;
      out[i] = static_cast<std::uint8_t>((sum + count / 2) / count);
    }
  });
  return grey;
}

}  // namespace

ImageRequestHandler::ImageRequestHandler(Image image)
    : image_(std::move(image)), analysis_(std::make_unique<Analysis>(image_)) {
  if (image_.isNull()) throw VisionRequestError("The picture could not be read for analysis.");
}

ImageRequestHandler::~ImageRequestHandler() = default;

const ReducedGrey& ImageRequestHandler::Analysis::reducedGrey() {
  std::call_once(greyOnce, [&] {
    QImage pixels = toQImage(image);  // shared, not copied
    if (pixels.format() != QImage::Format_RGBA8888_Premultiplied &&
        pixels.format() != QImage::Format_RGBA8888 && pixels.format() != QImage::Format_RGBX8888) {
      pixels = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    ReducedGrey reduced;
    const int longSide = std::max(pixels.width(), pixels.height());
    reduced.factor = std::max(1, (longSide + kAnalysisSide - 1) / kAnalysisSide);
    reduced.grey = blockMeanLuma(pixels, reduced.factor);
    cv::equalizeHist(reduced.grey, reduced.equalised);
    grey = std::move(reduced);
  });
  return *grey;
}

}  // namespace lumatel
