// The histogram of a 6000 x 4000 picture of 20 layers (a photo, 18 pixel layers with a few
// tiles each, a Levels adjustment on top), counted from the state at the history cursor.
//   - A request that starts a background count: its main-thread time (manual time), and the
//     time until the counts have arrived (counter "arrive_ms").
//   - The same count run on the calling thread (tile by tile, no whole-picture buffer), and
//     in the same run the reference: flatten alone on the same state, and flatten followed by
//     counting the flattened buffer (a synchronous count through a whole-picture buffer).
//     All use every worker thread; the renderer is the very one the count calls.
//   - A small picture (1024 x 512, three layers) counted on the calling thread: the size up
//     to which the cache counts at once.
//   - A Levels drag in the Properties panel with the histogram shown: each event's main-thread
//     time, from the slider's move to the end of its repaint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "app/kit/DoubleSlider.h"
#include "app/kit/SliderRow.h"
#include "app/panels/AdjustmentEditor.h"
#include "app/panels/Histogram.h"
#include "app/panels/HistogramCache.h"
#include "app/panels/PropertiesPanel.h"
#include "bench/PanelBenchHost.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel {
namespace {

constexpr int kLayers = 20;
constexpr int kPositions = 200;

std::vector<LumatelLayer> benchLayers(const TileGrid& grid) {
  std::vector<LumatelLayer> layers;
  layers.push_back(LumatelDocument(bench::photoLikePicture(), 300, "Photo").layers()[0]);
  for (int n = 1; n < kLayers - 1; ++n) {
    LumatelLayer layer = LumatelLayer::pixelLayer("Layer " + std::to_string(n), grid);
    for (int k = 0; k < 4; ++k) {
      std::memset(layer.pixels->writable((n * 37 + k * 5) % grid.count()).pixels(), 40 + n,
                  kTileBytes);
    }
    layers.push_back(std::move(layer));
  }
  LumatelLayer levels(Uuid::random(), "Levels", LumatelLayerKind::adjustment);
  levels.adjustment = AdjustmentSpec(AdjustmentType::levels);
  layers.push_back(std::move(levels));
  return layers;
}

struct Fixture : bench::PanelBenchHost {
  std::unique_ptr<PropertiesPanel> panel;
  int position = 0;

  // The Levels layer is the top one, active when none is named.
  Fixture()
      : PanelBenchHost(benchLayers(TileGrid(bench::kPhotoWidth, bench::kPhotoHeight)),
                       std::nullopt) {
    panel = std::make_unique<PropertiesPanel>(*model);
    show(*panel, {330, 900});
    HistogramCache::shared().finish();
    settle();
  }

  const LumatelDocument::State& state() const {
    return document->history()[static_cast<std::size_t>(document->cursor())].state;
  }

  DoubleSlider& gammaSlider() const {
    return *panel->kindEditor()->findChild<SliderRow*>("levels.gamma")->slider();
  }

  void move() {
    position = (position + 1) % kPositions;
    time += std::chrono::milliseconds(16);
    DoubleSlider& slider = gammaSlider();
    slider.setSliderDown(true);
    slider.setSliderPosition(1000 + position * 20);
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_HistogramRequestStartingAJob(benchmark::State& state) {
  Fixture& f = fixture();
  double arrive = 0;
  for (auto _ : state) {
    HistogramCache cache;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(cache.counts(f.document, 0));
    const auto asked = Clock::now();
    cache.finish();
    arrive += seconds(Clock::now() - start);
    state.SetIterationTime(seconds(asked - start));
  }
  state.counters["arrive_ms"] =
      benchmark::Counter(arrive * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HistogramRequestStartingAJob)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HistogramCountTileByTile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Histogram::countLayers(f.state().layers, f.state().grid, f.document->cache(), 0));
  }
}
BENCHMARK(BM_HistogramCountTileByTile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: flatten alone, on the same state.
void BM_FlattenSameState(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const std::vector<PlanNode> plan =
        LumatelRenderer::plan(f.state().layers, f.state().grid, f.document->cache());
    benchmark::DoNotOptimize(LumatelRenderer::flatten(plan, f.state().grid));
  }
}
BENCHMARK(BM_FlattenSameState)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: a synchronous count through a whole-picture buffer.
void BM_FlattenThenCompute(benchmark::State& state) {
  Fixture& f = fixture();
  const int w = f.state().grid.width(), h = f.state().grid.height();
  for (auto _ : state) {
    const std::vector<PlanNode> plan =
        LumatelRenderer::plan(f.state().layers, f.state().grid, f.document->cache());
    const RGBABuffer flat = LumatelRenderer::flatten(plan, f.state().grid);
    benchmark::DoNotOptimize(Histogram::compute(
        std::span<const std::uint8_t>(flat.row(0), static_cast<std::size_t>(w) * h * 4), w, h, 0));
  }
}
BENCHMARK(BM_FlattenThenCompute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistogramCountSmallPicture(benchmark::State& state) {
  auto document = std::make_shared<LumatelDocument>(1024, 512, 72, OmbrelColor(0.3, 0.5, 0.7, 1));
  LumatelLayer block = LumatelLayer::pixelLayer("Block", document->grid());
  std::memset(block.pixels->writable(1).pixels(), 90, kTileBytes);
  document->layers().push_back(std::move(block));
  LumatelLayer levels(Uuid::random(), "Levels", LumatelLayerKind::adjustment);
  levels.adjustment = AdjustmentSpec(AdjustmentType::levels);
  document->layers().push_back(std::move(levels));
  document->resetHistory();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Histogram::countLayers(document->layers(), document->grid(), document->cache(), 0));
  }
}
BENCHMARK(BM_HistogramCountSmallPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each event of a drag of the gamma slider, the histogram shown above it: the move, the write,
// the model's commit, the panel's sync and the repaint. Counts are made in the background.
void BM_LevelsDragWithHistogram(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  const int made = HistogramCache::shared().countsMade();
  for (auto _ : state) {
    f.move();
    f.settle();
  }
  f.gammaSlider().setSliderDown(false);
  HistogramCache::shared().finish();
  state.counters["paints"] = benchmark::Counter(static_cast<double>(f.painted.paints - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["counts"] = HistogramCache::shared().countsMade() - made;
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_LevelsDragWithHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
