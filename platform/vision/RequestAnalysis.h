// Inside a request handler: the analysis its requests share. Only the vision layer's own
// sources include this header.
#pragma once

#include <mutex>
#include <opencv2/core.hpp>
#include <optional>

#include "platform/vision/ImageRequestHandler.h"

namespace lumatel {

// The picture reduced by a whole factor to at most kAnalysisSide pixels on its longer side.
struct ReducedGrey {
  cv::Mat grey;       // CV_8UC1, luma of the premultiplied colour, each pixel a block mean
  cv::Mat equalised;  // the same with its histogram equalised
  int factor = 1;     // picture pixels per analysed pixel along each axis
};

inline constexpr int kAnalysisSide = 1024;

struct ImageRequestHandler::Analysis {
  explicit Analysis(const Image& image) : image(image) {}
  // Made on first use, once, whichever thread asks first.
  const ReducedGrey& reducedGrey();

 private:
  const Image& image;
  std::once_flag greyOnce;
  std::optional<ReducedGrey> grey;
};

}  // namespace lumatel
