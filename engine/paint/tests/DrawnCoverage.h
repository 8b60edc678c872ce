// The drawing layer's own fill of a path on a grey canvas (y downward), with or without
// antialiasing: what the selection tests hold the selections' coverage against.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

namespace lumatel {

inline std::vector<std::uint8_t> drawnCoverage(const Path& path, int width, int height,
                                               bool antialias) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height, 0);
  auto context = BitmapContext::create(bytes.data(), width, height, width, BitmapFormat::gray8);
  context->translateBy(0, height);
  context->scaleBy(1, -1);
  context->setShouldAntialias(antialias);
  context->setGrayFillColor(1, 1);
  context->addPath(path);
  context->fillPath();
  return bytes;
}

}  // namespace lumatel
