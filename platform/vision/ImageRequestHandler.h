// A request handler over one picture: every request performed on it reads the same picture
// and shares the analysis it makes of it (a reduced grey copy, ...), computed once.
#pragma once

#include <memory>

#include "platform/graphics/Image.h"

namespace lumatel {

class ImageRequestHandler {
 public:
  // Throws VisionRequestError for a null image.
  explicit ImageRequestHandler(Image image);
  ~ImageRequestHandler();
  ImageRequestHandler(const ImageRequestHandler&) = delete;
  ImageRequestHandler& operator=(const ImageRequestHandler&) = delete;

  const Image& image() const { return image_; }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }

  // The shared analysis; only the vision layer's own sources see inside it.
  struct Analysis;
  Analysis& analysis() const { return *analysis_; }

 private:
  Image image_;
  std::unique_ptr<Analysis> analysis_;
};

}  // namespace lumatel
