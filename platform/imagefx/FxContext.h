// The rendering context of the image-effects layer: its colour spaces and options, and the
// rendering of an image's area into caller memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Color.h"
#include "platform/imagefx/FxImage.h"

namespace lumatel {

struct FxContextOptions {
  ColorSpace workingColorSpace = ColorSpace::sRGB;
  ColorSpace outputColorSpace = ColorSpace::sRGB;
  // Images are evaluated once, when a filter's output is asked for; nothing is kept for
  // later renders.
  bool cachesIntermediates = false;
  friend bool operator==(const FxContextOptions&, const FxContextOptions&) = default;
};

// Read-only after construction, so one context serves every thread at once.
class FxContext {
 public:
  explicit FxContext(const FxContextOptions& options) : options_(options) {}

  const FxContextOptions& options() const { return options_; }

  // Renders `area` of the image (plane coordinates) into memory rowBytes apart, top row
  // first, in the image's format. Pixels outside the image's extent are transparent.
  void render(const FxImage& image, const FxRect& area, std::uint8_t* destination,
              std::size_t rowBytes) const;

 private:
  FxContextOptions options_;
};

}  // namespace lumatel
