// The layered document's history on a 6000 x 4000 picture of 20 layers holding 60 steps of
// small edits: commit, undo and snapshot restore, beside a fresh walk of every step's tiles
// (what counting the history's tile memory costs without the kept count) and a memcpy of the
// one tile a small edit copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/SeededRandom.h"
#include "engine/document/LayerTileCount.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel {
namespace {

constexpr int kLayers = 20;
constexpr int kSteps = 60;

// Where layer i (from 1) holds its content; the bottom layer's edits fall in the same place.
IRect blockOf(int layer) { return {(layer * 211) % 3900, (layer * 137) % 2400, 2048, 1536}; }

// A photo as the bottom layer (all 384 tiles present) and 19 layers each holding a block of
// 2048 x 1536 pixels (63 tiles, the block lying across tile borders) at its own place, about
// 400 MB in all; a snapshot of that state, then 60 committed one-pixel edits, each of one
// layer.
struct Fixture {
  std::shared_ptr<LumatelDocument> document;
  Uuid snapshot;
  SeededRandom random{3};
  int edits = 0;

  Fixture() {
    document = std::make_shared<LumatelDocument>(bench::photoLikePicture(), 300, "Photo");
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
    for (int i = 0; i < kSteps; ++i) edit();
  }

  // One small edit of one layer (a pixel inside its content, so one tile is copied) and its
  // commit.
  void edit() {
    touch();
    document->commit("Brush Stroke");
  }
  void touch() {
    const int index = edits % kLayers;
    LumatelLayer& layer = document->layers()[static_cast<std::size_t>(index)];
    const IRect block = blockOf(index);
    layer.pixels->setPixel(block.x + static_cast<std::int64_t>(random.next() % 2048),
                           block.y + static_cast<std::int64_t>(random.next() % 1536),
                           {1, 2, 3, 255});
    ++edits;
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void micros(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_DocumentCommit(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.touch();
    state.ResumeTiming();
    f.document->commit("Brush Stroke");
  }
  state.counters["steps"] = static_cast<double>(f.document->history().size());
  state.counters["MB"] = static_cast<double>(f.document->historyBytes()) / 1e6;
}
BENCHMARK(BM_DocumentCommit)->Apply(micros);

void BM_DocumentUndo(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.document->undo();
    state.PauseTiming();
    f.document->redo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocumentUndo)->Apply(micros);

// A restore puts the snapshot's state back and commits it as a step (trimming the oldest).
void BM_DocumentSnapshotRestore(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.document->restoreSnapshot(f.snapshot);
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_DocumentSnapshotRestore)->Apply(micros);

// Reference: the distinct tiles of every step found by walking them all, which the history
// would repeat on each commit and after each trimmed step without the kept count.
void BM_HistoryTilesFreshWalk(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::unordered_set<const Tile*> tiles;
    for (const LumatelDocument::HistoryItem& step : f.document->history()) {
      LayerTileCount::forEachTile(step.state.layers, [&](const Tile* tile) { tiles.insert(tile); });
    }
    benchmark::DoNotOptimize(tiles.size());
  }
}
BENCHMARK(BM_HistoryTilesFreshWalk)->Apply(micros);

// Reference: copying the one tile that a small edit makes writable.
void BM_TileMemcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(kTileBytes, 7), to(kTileBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kTileBytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_TileMemcpy)->Apply(micros);

}  // namespace
}  // namespace lumatel
