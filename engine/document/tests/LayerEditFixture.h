// Shared helpers of the painting and mask tests, beside those of the painting bridge: solid
// rasters, selections made from rectangles (hard or feathered), and the check that one history
// step takes an edit back exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/TileSet.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/PaintingBridgeFixture.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel::edittest {

using bridgetest::documentOf;
using bridgetest::pixelLayerOf;
using bridgetest::recordOf;

inline TileSet solid(const TileGrid& grid, const RGBA8& bytes) {
  TileSet raster(grid);
  raster.fillAll(bytes);
  return raster;
}

// The coverage mask of a rectangle on a canvas: 255 inside, 0 outside.
inline SelectionMask rectMask(int width, int height, const IRect& rect) {
  SelectionMask mask(static_cast<std::size_t>(width) * height, 0);
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) mask[y * width + x] = 255;
  }
  return mask;
}

inline SelectionPtr rectSelection(int width, int height, const IRect& rect) {
  return SelectionTools::selection(rectMask(width, height, rect), width, height,
                                   SelectionOp::replace, nullptr);
}

// The rectangle with its edge softened over a few pixels, so edge bytes lie between 0 and 255.
inline SelectionPtr featheredSelection(int width, int height, const IRect& rect, double radius) {
  return SelectionTools::selection(
      SelectionTools::feather(rectMask(width, height, rect), width, height, radius), width, height,
      SelectionOp::replace, nullptr);
}

// Calls check(x, y) for every canvas pixel, stopping at the first failure.
template <class Check>
void forEveryPixel(int width, int height, const Check& check) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!check(x, y)) {
        ADD_FAILURE() << "at (" << x << ", " << y << ")";
        return;
      }
    }
  }
}

// Commits the edit that led from `before` to the document as it is, then checks that undo
// gives back `before` and redo the edit.
inline void expectUndoneAndRedone(LumatelDocument& document, std::uint64_t before) {
  const std::uint64_t after = document.fingerprint();
  EXPECT_NE(after, before) << "the edit changed the picture";
  document.commit("Edit");
  document.undo();
  EXPECT_EQ(document.fingerprint(), before) << "undo restores the state before the edit";
  document.redo();
  EXPECT_EQ(document.fingerprint(), after);
}

}  // namespace lumatel::edittest
