// The painting document's history on a 6000 x 4000 picture of 10 layers holding 100 steps of
// one-dab edits: commit and undo, beside a fresh walk of every step's tiles (what counting the
// history's tile memory costs without the kept count) and a memcpy of the one tile a dab
// copies; and flattening the same document, beside a memcpy of one canvas-sized buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/SeededRandom.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {
namespace {

constexpr int kLayers = 10;
constexpr int kSteps = 100;

// Where layer i (from 1) holds its content; the bottom layer's edits fall in the same place.
IRect blockOf(int layer) { return {(layer * 331) % 3900, (layer * 197) % 2400, 2048, 1536}; }

// A photo as the bottom layer (all 384 tiles present) and 9 layers each holding a block of
// 2048 x 1536 half-transparent pixels (63 tiles, the block lying across tile borders) at its
// own place, some in other modes, about 250 MB in all; then 100 committed one-pixel edits,
// each of one layer, so that every further commit trims the oldest step.
struct Fixture {
  std::unique_ptr<OmbrelDocument> document;
  // The states of the history's steps, kept beside it for the fresh walk.
  std::deque<OmbrelDocument::State> states;
  SeededRandom random{3};
  int edits = 0;

  Fixture() {
    document = std::make_unique<OmbrelDocument>(bench::kPhotoWidth, bench::kPhotoHeight, 300);
    document->layers()[0]->name = "Background";
    document->layers()[0]->load(bench::photoLikePicture());
    const BlendMode modes[] = {BlendMode::normal, BlendMode::multiply, BlendMode::screen,
                               BlendMode::overlay};
    for (int i = 1; i < kLayers; ++i) {
      const LayerPtr layer = document->addLayer("Layer " + std::to_string(i));
      layer->blendMode = modes[i % 4];
      layer->opacity = i % 3 == 0 ? 0.6 : 1.0;
      for (int index : document->grid().tiles(blockOf(i))) {
        std::uint8_t* pixels = layer->writableTile(index).pixels();
        for (std::size_t p = 0; p < kTileBytes; p += 4) {
          const auto v = static_cast<std::uint8_t>(20 + 9 * i);
          pixels[p] = v;
          pixels[p + 1] = static_cast<std::uint8_t>(v / 2);
          pixels[p + 2] = static_cast<std::uint8_t>(v / 3);
          pixels[p + 3] = 160;
        }
      }
    }
    document->resetHistory();
    states.push_back(document->captureState());
    for (int i = 0; i < kSteps; ++i) {
      touch();
      commit();
    }
  }

  // One dab-sized edit of one layer: a pixel inside its content, so one tile is copied.
  void touch() {
    const int index = edits % kLayers;
    Layer& layer = *document->layers()[static_cast<std::size_t>(index)];
    const IRect block = blockOf(index);
    const int x = static_cast<int>(block.x + static_cast<std::int64_t>(random.next() % 2048));
    const int y = static_cast<int>(block.y + static_cast<std::int64_t>(random.next() % 1536));
    Tile& tile = layer.writableTile(document->grid().index(x, y));
    std::memcpy(tile.row(y % kTileSize) + (x % kTileSize) * 4, "\x01\x02\x03\xff", 4);
    document->markDirty({x, y, 1, 1});
    ++edits;
  }

  void commit() {
    document->commit("Brush Stroke");
    states.push_back(document->captureState());
    if (states.size() > kSteps + 1) states.pop_front();
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void micros(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_PaintCommit(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.touch();
    state.ResumeTiming();
    f.document->commit("Brush Stroke");
    state.PauseTiming();
    f.states.push_back(f.document->captureState());
    f.states.pop_front();
    state.ResumeTiming();
  }
  state.counters["undoDepth"] = f.document->undoDepth();
  state.counters["MB"] = static_cast<double>(f.document->historyBytes()) / 1e6;
}
BENCHMARK(BM_PaintCommit)->Apply(micros);

void BM_PaintUndo(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.document->undo();
    state.PauseTiming();
    f.document->redo();
    f.document->takeDirtyTiles();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PaintUndo)->Apply(micros);

// Reference: the distinct tiles of every step found by walking them all, which the history
// would repeat on each commit and after each trimmed step without the kept count.
void BM_HistoryTilesFreshWalk(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::unordered_set<const Tile*> tiles;
    for (const OmbrelDocument::State& step : f.states) {
      for (const LayerState& layer : step.layers) {
        for (const TilePtr& tile : layer.tiles) {
          if (tile) tiles.insert(tile.get());
        }
      }
    }
    benchmark::DoNotOptimize(tiles.size());
  }
  state.counters["steps"] = static_cast<double>(f.states.size());
}
BENCHMARK(BM_HistoryTilesFreshWalk)->Apply(micros);

// Reference: copying the one tile that a dab makes writable.
void BM_TileMemcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(kTileBytes, 7), to(kTileBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kTileBytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_TileMemcpy)->Apply(micros);

void BM_PaintFlattened(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.document->flattened().data());
}
BENCHMARK(BM_PaintFlattened)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stack becomes one layer; putting the ten back (a revert, no pixels copied) is not timed.
void BM_PaintFlattenImage(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.document->flattenImage();
    state.PauseTiming();
    f.document->revertToLastCommit();
    f.document->takeDirtyTiles();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PaintFlattenImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: one memcpy of a canvas-sized buffer, the least a flattened picture costs.
void BM_CanvasMemcpy(benchmark::State& state) {
  const std::size_t bytes = std::size_t{bench::kPhotoWidth} * bench::kPhotoHeight * 4;
  std::vector<std::uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_CanvasMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
