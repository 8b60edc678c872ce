// Helpers of the tests of fills, floating pixels and reshaping: layers written pixel by pixel,
// a whole layer read back, and selections from a predicate.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

inline void writePixel(Layer& layer, int x, int y, const RGBA8& bytes) {
  Tile& tile = layer.writableTile(layer.grid().index(x, y));
  std::memcpy(tile.row(y % kTileSize) + (x % kTileSize) * 4, bytes.data(), 4);
}

// Every pixel of the canvas set from a function of its position.
inline void writePattern(Layer& layer, const std::function<RGBA8(int x, int y)>& pixel) {
  for (int y = 0; y < layer.grid().height(); ++y) {
    for (int x = 0; x < layer.grid().width(); ++x) writePixel(layer, x, y, pixel(x, y));
  }
}

inline std::vector<RGBA8> pixelsOf(const Layer& layer) {
  std::vector<RGBA8> out;
  for (int y = 0; y < layer.grid().height(); ++y) {
    for (int x = 0; x < layer.grid().width(); ++x) out.push_back(layer.pixel(x, y));
  }
  return out;
}

inline SelectionPtr selectionWhere(int width, int height,
                                   const std::function<std::uint8_t(int x, int y)>& value) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) mask[static_cast<std::size_t>(y) * width + x] = value(x, y);
  }
  return Selection::fromMask(mask, width, height);
}

}  // namespace lumatel
