// Inside a request handler: the analysis its requests share. Only the vision layer's own
// sources include this header.
#pragma once

#include <functional>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>

#include "platform/vision/ForegroundSegmentation.h"
#include "platform/vision/ImageRequestHandler.h"

namespace lumatel {

// The picture reduced by a whole factor to at most kAnalysisSide pixels on its longer side.
struct ReducedGrey {
  cv::Mat grey;       // CV_8UC1, luma of the premultiplied colour, each pixel a block mean
  cv::Mat equalised;  // the same with its histogram equalised
  int factor = 1;     // picture pixels per analysed pixel along each axis
};

inline constexpr int kAnalysisSide = 1024;

// The picture reduced by a whole factor to at most kSegmentationSide pixels on its longer side:
// grabCut's cost grows with its pixels, about 0.4 s at this size.
struct ReducedColour {
  cv::Mat rgb;     // CV_8UC3, the premultiplied colour, each pixel a block mean
  int factor = 1;  // picture pixels per working pixel along each axis
};

inline constexpr int kSegmentationSide = 320;

struct ImageRequestHandler::Analysis {
  explicit Analysis(const Image& image) : image(image) {}
  // Made on first use, once, whichever thread asks first.
  const ReducedGrey& reducedGrey();
  const ReducedColour& reducedColour();
  // The segmentation of the picture, made by `make` for the first request that asks; the
  // others wait for it. A `make` that throws leaves it to be made again.
  const ForegroundSegmentation& foreground(const std::function<ForegroundSegmentation()>& make);

 private:
  const Image& image;
  std::once_flag greyOnce;
  std::optional<ReducedGrey> grey;
  std::once_flag colourOnce;
  std::optional<ReducedColour> colour;
  std::mutex foregroundMutex;
  std::optional<ForegroundSegmentation> segmented;
};

}  // namespace lumatel
