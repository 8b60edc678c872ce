// The layered document the history and model benchmarks share: a 6000 x 4000 photo as the
// bottom layer (all 384 tiles present) and 19 layers each holding a block of 2048 x 1536 pixels
// (63 tiles, the block lying across tile borders) at its own place, about 400 MB in all; a
// snapshot of that state, then 60 committed one-pixel edits, each of one layer. The history
// reads the benchmark's own clock.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/SeededRandom.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel::bench {

struct LayeredBenchDocument {
  static constexpr int kLayers = 20;
  static constexpr int kSteps = 60;

  std::shared_ptr<LumatelDocument> document;
  Uuid snapshot;
  LumatelDocument::Date time{};
  SeededRandom random{3};
  int edits = 0;

  // Where layer i (from 1) holds its content; the bottom layer's edits fall in the same place.
  static IRect blockOf(int layer) {
    return {(layer * 211) % 3900, (layer * 137) % 2400, 2048, 1536};
  }

  LayeredBenchDocument() {
    document = std::make_shared<LumatelDocument>(photoLikePicture(), 300, "Photo");
    document->setClock([this] { return time; });
    const TileGrid grid = document->grid();
    for (int i = 1; i < kLayers; ++i) {
      LumatelLayer layer = LumatelLayer::pixelLayer("Layer " + std::to_string(i), grid);
      for (int index : grid.tiles(blockOf(i))) {
        std::memset(layer.pixels->writable(index).pixels(), 40 + i, kTileBytes);
      }
      document->layers().push_back(std::move(layer));
    }
    document->resetHistory();
    document->takeSnapshot("Start");
    snapshot = document->snapshots().back().id;
    for (int i = 0; i < kSteps; ++i) {
      touch();
      document->commit("Brush Stroke");
    }
  }

  // One pixel inside the content of the next layer in turn, so one tile is copied.
  void touch() {
    const int index = edits % kLayers;
    LumatelLayer& layer = document->layers()[static_cast<std::size_t>(index)];
    const IRect block = blockOf(index);
    layer.pixels->setPixel(block.x + static_cast<std::int64_t>(random.next() % 2048),
                           block.y + static_cast<std::int64_t>(random.next() % 1536),
                           {1, 2, 3, 255});
    ++edits;
  }

  // The time between two events of a slider drag.
  void advanceFrame() { time += std::chrono::milliseconds(16); }
};

}  // namespace lumatel::bench
