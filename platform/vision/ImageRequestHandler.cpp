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

// Block means over factor x factor blocks, one pass over the picture: area averaging by a
// whole factor, which keeps an analysed copy small without a full-size copy in between. Each
// of the kChannels output bytes is the rounded mean of what `weigh` adds up per pixel,
// divided by `scale`.
template <int kChannels, class Weigh>
cv::Mat blockMeans(const QImage& rgba, int factor, std::uint64_t scale, const Weigh& weigh) {
  const int width = rgba.width(), height = rgba.height();
  const int outWidth = std::max(1, width / factor), outHeight = std::max(1, height / factor);
  cv::Mat reduced(outHeight, outWidth, CV_8UC(kChannels));
  concurrentPerform(static_cast<std::size_t>(outHeight), [&](std::size_t row) {
    const int y0 = static_cast<int>(row) * factor;
    const int y1 = std::min(height, y0 + factor);
    std::uint8_t* out = reduced.ptr<std::uint8_t>(static_cast<int>(row));
    for (int i = 0; i < outWidth; ++i) {
      const int x0 = i * factor;
      const int x1 = std::min(width, x0 + factor);
      std::uint64_t sum[kChannels] = {};
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* p = rgba.constScanLine(y) + static_cast<std::size_t>(x0) * 4;
        std::uint32_t rowSum[kChannels] = {};
        for (int x = x0; x < x1; ++x, p += 4) weigh(p, rowSum);
        for (int c = 0; c < kChannels; ++c) sum[c] += rowSum[c];
      }
      const std::uint64_t count = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0) * scale;
      for (int c = 0; c < kChannels; ++c) {
        out[kChannels * i + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
      }
    }
  });
  return reduced;
}

// The luma: BT.601 weights in 8-bit fixed point, as OpenCV's grey conversion.
cv::Mat blockMeanLuma(const QImage& rgba, int factor) {
  return blockMeans<1>(rgba, factor, 256, [](const std::uint8_t* p, std::uint32_t* sum) {
    sum[0] += 77u * p[0] + 150u * p[1] + 29u * p[2];
  });
}

// The premultiplied r, g and b.
cv::Mat blockMeanColour(const QImage& rgba, int factor) {
  return blockMeans<3>(rgba, factor, 1, [](const std::uint8_t* p, std::uint32_t* sum) {
    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
  });
}

// The handler's picture as RGBA8 rows, shared with the image where its layout allows.
QImage rgbaPixels(const Image& image) {
  QImage pixels = toQImage(image);  // shared, not copied
  if (pixels.format() != QImage::Format_RGBA8888_Premultiplied &&
      pixels.format() != QImage::Format_RGBA8888 && pixels.format() != QImage::Format_RGBX8888) {
    pixels = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  }
  return pixels;
}

// The whole factor that brings the longer side to at most `side` pixels.
int reductionFactor(const QImage& pixels, int side) {
  const int longSide = std::max(pixels.width(), pixels.height());
  return std::max(1, (longSide + side - 1) / side);
}

}  // namespace

ImageRequestHandler::ImageRequestHandler(Image image)
    : image_(std::move(image)), analysis_(std::make_unique<Analysis>(image_)) {
  if (image_.isNull()) throw VisionRequestError("The picture could not be read for analysis.");
}

ImageRequestHandler::~ImageRequestHandler() = default;

const ReducedGrey& ImageRequestHandler::Analysis::reducedGrey() {
  std::call_once(greyOnce, [&] {
    const QImage pixels = rgbaPixels(image);
    ReducedGrey reduced;
    reduced.factor = reductionFactor(pixels, kAnalysisSide);
    reduced.grey = blockMeanLuma(pixels, reduced.factor);
    cv::equalizeHist(reduced.grey, reduced.equalised);
    grey = std::move(reduced);
  });
  return *grey;
}

const ReducedColour& ImageRequestHandler::Analysis::reducedColour() {
  std::call_once(colourOnce, [&] {
    const QImage pixels = rgbaPixels(image);
    ReducedColour reduced;
    reduced.factor = reductionFactor(pixels, kSegmentationSide);
    reduced.rgb = blockMeanColour(pixels, reduced.factor);
    colour = std::move(reduced);
  });
  return *colour;
}

const ForegroundSegmentation& ImageRequestHandler::Analysis::foreground(
    const std::function<ForegroundSegmentation()>& make) {
  std::lock_guard lock(foregroundMutex);
  if (!segmented) segmented = make();
  return *segmented;
}

}  // namespace lumatel
