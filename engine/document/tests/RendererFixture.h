// Small layers and checks shared by the renderer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/TileSet.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/tests/RendererReference.h"

namespace lumatel {

// A raster whose pixel (x, y) is colour(x, y); tiles left fully transparent stay absent.
template <class Colour>
TileSet rasterOf(const TileGrid& grid, Colour&& colour) {
  RGBABuffer picture(grid.width(), grid.height());
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      const RGBA8 p = colour(x, y);
      std::copy(p.begin(), p.end(), picture.row(y) + x * 4);
    }
  }
  TileSet set(grid);
  set.load(picture);
  return set;
}

// The bytes inside the rectangle, transparent elsewhere.
inline TileSet paintedRaster(const TileGrid& grid, const IRect& rect, const RGBA8& bytes) {
  return rasterOf(grid, [&](int x, int y) {
    const bool inside = x >= rect.x && x < rect.maxX() && y >= rect.y && y < rect.maxY();
    return inside ? bytes : RGBA8{0, 0, 0, 0};
  });
}

inline LumatelLayer pixelLayerOf(const std::string& name, TileSet pixels,
                                 BlendMode mode = BlendMode::normal, double opacity = 1) {
  LumatelLayer layer(Uuid::random(), name, LumatelLayerKind::pixel);
  layer.pixels = std::move(pixels);
  layer.blendMode = mode;
  layer.opacity = opacity;
  return layer;
}

inline LumatelLayer adjustmentLayerOf(const AdjustmentSpec& spec,
                                      BlendMode mode = BlendMode::normal, double opacity = 1) {
  LumatelLayer layer(Uuid::random(), "Adjustment", LumatelLayerKind::adjustment);
  layer.adjustment = spec;
  layer.blendMode = mode;
  layer.opacity = opacity;
  return layer;
}

inline LumatelLayer groupLayerOf(std::vector<LumatelLayer> children,
                                 BlendMode mode = BlendMode::normal, double opacity = 1) {
  LumatelLayer layer(Uuid::random(), "Group", LumatelLayerKind::group);
  layer.children = std::move(children);
  layer.blendMode = mode;
  layer.opacity = opacity;
  return layer;
}

// Every tile of the plan rendered by the renderer and by the plain reference, compared byte
// for byte over the tile's rows inside the canvas.
inline void expectRendersAsReference(std::span<const PlanNode> plan, const TileGrid& grid,
                                     const std::string& label) {
  std::vector<std::uint8_t> got(kTileBytes);
  for (int index = 0; index < grid.count(); ++index) {
    const int rows = static_cast<int>(grid.rect(index).h);
    LumatelRenderer::renderTile(index, plan, got.data());
    const std::vector<std::uint8_t> expected = reference::Compositor(rows).renderTile(index, plan);
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * kTileRowBytes; ++i) {
      if (got[i] != expected[i]) {
        const std::size_t p = i / 4;
        FAIL() << label << ": tile " << index << " pixel (" << p % kTileSize << ", "
               << p / kTileSize << ") channel " << i % 4 << " is " << int(got[i]) << ", expected "
               << int(expected[i]);
      }
    }
  }
}

// True when every byte lies within the tolerance of the expected one.
inline ::testing::AssertionResult near(const RGBA8& got, const RGBA8& expected, int tolerance) {
  for (int c = 0; c < 4; ++c) {
    if (std::abs(got[c] - expected[c]) > tolerance) {
      return ::testing::AssertionFailure()
             << "(" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << ", "
             << int(got[3]) << ") is not within " << tolerance << " of (" << int(expected[0])
             << ", " << int(expected[1]) << ", " << int(expected[2]) << ", " << int(expected[3])
             << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lumatel
