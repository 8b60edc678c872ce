// Small pictures and reference computations shared by the layer's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/imagefx/FxContext.h"
#include "platform/imagefx/FxFilter.h"
#include "platform/imagefx/FxImage.h"

namespace lumatel::testing {

// Bytes of one image, rows top first.
struct Pixels {
  FxFormat format = FxFormat::rgba8;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  int channels() const { return channelCount(format); }
  std::uint8_t at(int x, int y, int c) const {
    return bytes[(static_cast<std::size_t>(y) * width + x) * channels() + c];
  }
  std::uint8_t& at(int x, int y, int c) {
    return bytes[(static_cast<std::size_t>(y) * width + x) * channels() + c];
  }
  FxImage image() const {
    return FxImage::fromPixels(format, bytes.data(), width, height,
                               static_cast<std::size_t>(width) * channels());
  }
  friend bool operator==(const Pixels&, const Pixels&) = default;
};

// Pixels whose channel c at (x, y) is value(x, y, c).
inline Pixels makePixels(FxFormat format, int width, int height,
                         const std::function<int(int, int, int)>& value) {
  Pixels p{format, width, height, {}};
  p.bytes.resize(static_cast<std::size_t>(width) * height * channelCount(format));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < p.channels(); ++c)
        p.at(x, y, c) = static_cast<std::uint8_t>(value(x, y, c));
    }
  }
  return p;
}

// An opaque picture with shapes, edges and fine noise, so that no filter has nothing to do.
inline Pixels busyPicture(int width, int height, std::uint32_t seed = 1) {
  std::uint32_t state = seed * 2654435761u + 1;
  return makePixels(FxFormat::rgba8, width, height, [&](int x, int y, int c) {
    if (c == 3) return 255;
    state = state * 1664525u + 1013904223u;
    const int noise = static_cast<int>(state >> 28) - 8;
    const bool square = x > width / 4 && x < width / 2 && y > height / 3 && y < 2 * height / 3;
    const int base = square ? 220 - 60 * c : 40 + (x * 97 + y * 57 * (c + 1)) % 120;
    return std::clamp(base + noise, 0, 255);
  });
}

// What the context renders of the area, in the image's format.
inline Pixels rendered(const FxImage& image, const FxRect& area) {
  Pixels p{image.format(), area.width, area.height, {}};
  p.bytes.resize(static_cast<std::size_t>(area.width) * area.height * p.channels());
  const FxContext context(FxContextOptions{});
  context.render(image, area, p.bytes.data(), static_cast<std::size_t>(area.width) * p.channels());
  return p;
}

// The image's own extent, rendered.
inline Pixels rendered(const FxImage& image) { return rendered(image, image.extent()); }

// The largest difference of any byte.
inline int maxDifference(const Pixels& a, const Pixels& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.bytes.size(); ++i) {
    worst = std::max(worst, std::abs(int{a.bytes[i]} - int{b.bytes[i]}));
  }
  return worst;
}

// The named filter's output for the picture, clamped first as the catalogue does, over the
// picture's own extent.
inline Pixels filtered(std::string_view name, const Pixels& picture,
                       std::initializer_list<std::pair<std::string_view, FxValue>> inputs = {},
                       bool clamp = true) {
  std::optional<FxFilter> filter = FxFilter::named(name);
  if (!filter) throw std::runtime_error("no filter " + std::string(name));
  const FxImage image = picture.image();
  filter->setInputImage(clamp ? image.clampedToExtent() : image);
  for (const auto& [key, value] : inputs) filter->setValue(key, value);
  return rendered(filter->outputImage()->cropped(image.extent()));
}

}  // namespace lumatel::testing
