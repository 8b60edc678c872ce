// Shared helpers of the painting-bridge tests: a small layered document held as the canvas holds
// it, brushes with chosen parameters, stroke paths, and the same stroke painted on a plain
// painting document as the reference.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TileSet.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/LayerTreeFixture.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/Layer.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/StrokePoint.h"

namespace lumatel::bridgetest {

inline constexpr int kSide = 300;  // four tiles: 0 and 1 on top, 2 and 3 below
inline constexpr std::uint64_t kSeed = 7;

// A hard round brush without pressure, so the test points need none.
inline BrushSettings testBrush(BrushKind kind, double opacity = 1) {
  BrushSettings brush("Test", "Tests", kind, std::nullopt);
  brush.size = 24;
  brush.hardness = 1;
  brush.opacity = opacity;
  brush.pressureSize = false;
  return brush;
}

inline std::vector<StrokePoint> across(double y, double x0, double x1) {
  return {StrokePoint(x0, y), StrokePoint((x0 + x1) / 2, y), StrokePoint(x1, y)};
}

// Opaque white over the left half of the canvas, nothing on the right.
inline TileSet leftHalfCovered(const TileGrid& grid) {
  TileSet raster(grid);
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < kSide / 2; ++x) raster.setPixel(x, y, RGBA8{255, 255, 255, 255});
  }
  return raster;
}

// The layered document of the size (kSide x kSide unless given) holding the tree, its history
// starting with it and no tile dirty.
inline std::shared_ptr<LumatelDocument> documentOf(int width, int height,
                                                   std::vector<LumatelLayer> layers) {
  auto document = std::make_shared<LumatelDocument>(width, height);
  document->setLayers(std::move(layers));
  document->resetHistory();
  document->takeDirtyTiles();
  return document;
}

inline std::shared_ptr<LumatelDocument> documentOf(std::vector<LumatelLayer> layers) {
  return documentOf(kSide, kSide, std::move(layers));
}

inline LumatelLayer pixelLayerOf(const std::string& name, TileSet pixels) {
  LumatelLayer layer = namedLayer(name);
  layer.pixels = std::move(pixels);
  return layer;
}

// "Base", covered on its left half, under an empty "Paint".
inline std::shared_ptr<LumatelDocument> baseAndPaintDocument() {
  const TileGrid grid(kSide, kSide);
  return documentOf(
      layersOf(pixelLayerOf("Base", leftHalfCovered(grid)), pixelLayerOf("Paint", TileSet(grid))));
}

inline const LumatelLayer& recordOf(const LumatelDocument& document, const Uuid& id) {
  return document.layer(document.path(id).value());
}

// The document after a refused sync: as it was left by whatever replaced the layer (given as it
// was then, or nothing when it went), and only tiles of its own grid to redraw.
inline void expectLeftAsReplaced(LumatelDocument& document, const Uuid& id,
                                 const std::optional<LumatelLayer>& replaced,
                                 std::uint64_t fingerprint) {
  EXPECT_EQ(document.fingerprint(), fingerprint);
  if (replaced) {
    const LumatelLayer& now = recordOf(document, id);
    EXPECT_EQ(now.pixels->tiles(), replaced->pixels->tiles());
    EXPECT_EQ(now.version, replaced->version);
  }
  for (int tile : document.takeDirtyTiles()) EXPECT_LT(tile, document.grid().count());
}

// The stroke painted on a plain painting document whose layer starts with the given tiles.
inline TileSet referenceStroke(const TileSet& start, const std::vector<StrokePoint>& points,
                               const BrushSettings& brush, const OmbrelColor& color,
                               std::uint64_t seed = kSeed) {
  auto layer = std::make_shared<Layer>("reference", start.grid());
  layer->setTiles(start.tiles());
  OmbrelDocument document(start.grid().width(), start.grid().height(), 72,
                          std::vector<LayerPtr>{layer}, 0);
  document.paintStroke(points, brush, color, layer, seed);
  return layer->tileSet();
}

}  // namespace lumatel::bridgetest
