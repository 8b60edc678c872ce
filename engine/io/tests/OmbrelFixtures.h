// Small sibling documents for the tests of its file, its PSD codec and its picture exchange.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/io/ImageExport.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel::testing {

// A layer holding one premultiplied colour inside the rectangle, nothing elsewhere.
inline LayerPtr rectLayer(const TileGrid& grid, const std::string& name, const IRect& rect,
                          const RGBA8& bytes) {
  auto layer = std::make_shared<Layer>(name, grid);
  RGBABuffer buffer(grid.width(), grid.height());
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    std::uint8_t* row = buffer.row(static_cast<int>(y));
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) {
      for (int c = 0; c < 4; ++c) row[x * 4 + c] = bytes[static_cast<std::size_t>(c)];
    }
  }
  layer->load(buffer);
  return layer;
}

// A layer whose colour and alpha change with the position inside the rectangle.
inline LayerPtr patternLayer(const TileGrid& grid, const std::string& name, const IRect& rect) {
  auto layer = std::make_shared<Layer>(name, grid);
  RGBABuffer buffer(grid.width(), grid.height());
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    std::uint8_t* row = buffer.row(static_cast<int>(y));
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) {
      const int alpha = 64 + static_cast<int>((x * 3 + y) % 192);
      const int straight[3] = {static_cast<int>(x * 5 % 256), static_cast<int>(y * 7 % 256),
                               static_cast<int>((x + y) % 2 ? 230 : 20)};
      for (int c = 0; c < 3; ++c) {
        row[x * 4 + c] = static_cast<std::uint8_t>((straight[c] * alpha + 127) / 255);
      }
      row[x * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  layer->load(buffer);
  return layer;
}

// 600 x 300 at 300 dpi, three layers with every setting off its default somewhere:
//   "Paper"  opaque red over the left half;
//   "Ink"    a pattern, multiply at 0.5, alpha-locked and clipped;
//   "Notes"  hidden and locked, named with letters beyond ASCII, one green square.
inline std::shared_ptr<OmbrelDocument> sampleDocument() {
  const TileGrid grid(600, 300);
  std::vector<LayerPtr> layers;
  layers.push_back(rectLayer(grid, "Paper", {0, 0, 300, 300}, {255, 0, 0, 255}));
  layers.push_back(patternLayer(grid, "Ink", {100, 20, 400, 260}));
  layers.back()->opacity = 0.5;
  layers.back()->blendMode = BlendMode::multiply;
  layers.back()->alphaLocked = true;
  layers.back()->isClipping = true;
  layers.push_back(rectLayer(grid, "Ünïcödé notes", {500, 200, 40, 40}, {0, 200, 0, 200}));
  layers.back()->isVisible = false;
  layers.back()->isLocked = true;
  return std::make_shared<OmbrelDocument>(600, 300, 300, std::move(layers), 1);
}

// The largest difference of one byte between two buffers of the same size.
inline int largestDifference(const RGBABuffer& a, const RGBABuffer& b) {
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  if (a.byteCount() != b.byteCount()) return 256;
  int worst = 0;
  for (std::size_t k = 0; k < a.byteCount(); ++k) {
    worst = std::max(worst, std::abs(int{a.data()[k]} - int{b.data()[k]}));
  }
  return worst;
}

// Every pixel of the two layers differs by at most `tolerance` in each byte.
inline void expectSamePixels(const Layer& expected, const Layer& actual, int tolerance = 0) {
  EXPECT_LE(largestDifference(expected.toBuffer(), actual.toBuffer()), tolerance)
      << "layer " << expected.name;
}

// The buffer as a PNG recording the resolution, when one is given.
inline std::vector<std::uint8_t> pngOf(const RGBABuffer& buffer, std::optional<double> dpi) {
  ImageProperties properties;
  properties.dpiWidth = dpi;
  properties.dpiHeight = dpi;
  return *ImageExport::encode(*buffer.makeCGImage(), imageio::kPngType, properties);
}

}  // namespace lumatel::testing
