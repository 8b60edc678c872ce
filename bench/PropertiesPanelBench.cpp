// The Properties panel over a 6000 x 4000 picture of 20 layers whose active layer is a shape
// with a drop shadow: the panel 330 x 760, shown on the offscreen platform, one thread. Each
// event of a drag of the shape's Width slider through 200 positions is timed to the end of
// the repaint it causes: the slider's move, its write, the model's setLayer (with a canvas that
// does nothing), the panel's sync and the paint; every event folds into one history step.
// In the same run:
//   - the sync and the paint alone, after the move and the write (manual time);
//   - a bare QWidget of the panel's size repainted (the floor of any repaint);
//   - the same drag with the panel's body built again at each change, as a panel that rebuilt
//     its editors would (the held slider is made anew, so each event moves the new one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "app/kit/DoubleSlider.h"
#include "app/kit/SliderRow.h"
#include "app/model/LumatelModel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/panels/ShapeEditorPanel.h"
#include "bench/PanelBenchHost.h"

namespace lumatel {
namespace {

constexpr int kLayers = 20;
constexpr int kPositions = 200;

std::vector<LumatelLayer> benchLayers(const TileGrid& grid) {
  std::vector<LumatelLayer> layers;
  layers.push_back(LumatelDocument(bench::photoLikePicture(), 300, "Photo").layers()[0]);
  for (int n = 1; n < kLayers - 1; ++n) {
    LumatelLayer layer = LumatelLayer::pixelLayer("Layer " + std::to_string(n), grid);
    std::memset(layer.pixels->writable((n * 37) % grid.count()).pixels(), 40 + n, kTileBytes);
    layers.push_back(std::move(layer));
  }
  LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
  shape.shape = ShapeSpec(ShapeKind::roundedRectangle);
  shape.shape->w = 1200;
  shape.shape->h = 800;
  shape.effects.shadowOn = true;
  layers.push_back(std::move(shape));
  return layers;
}

struct Fixture : bench::PanelBenchHost {
  std::unique_ptr<PropertiesPanel> panel;
  int position = 0;

  // The shape is the top layer, active when none is named.
  Fixture()
      : PanelBenchHost(benchLayers(TileGrid(bench::kPhotoWidth, bench::kPhotoHeight)),
                       std::nullopt) {
    panel = std::make_unique<PropertiesPanel>(*model);
    show(*panel, {330, 760});
  }

  DoubleSlider& widthSlider() const {
    return *panel->kindEditor()->findChild<SliderRow*>("w")->slider();
  }

  // The next of the drag's positions, the slider held down; the write runs inside.
  void move() {
    position = (position + 1) % kPositions;
    DoubleSlider& slider = widthSlider();
    slider.setSliderDown(true);
    slider.setSliderPosition(2000 + position * 20);
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void counters(benchmark::State& state, const Fixture& f, long paintsBefore, int rebuildsBefore) {
  state.counters["paints"] = benchmark::Counter(
      static_cast<double>(f.painted.paints - paintsBefore), benchmark::Counter::kAvgIterations);
  state.counters["layers"] = static_cast<double>(f.document->allLayers().size());
  state.counters["steps"] = static_cast<double>(f.document->history().size());
  state.counters["rebuilds"] = benchmark::Counter(f.panel->rebuildCount() - rebuildsBefore,
                                                  benchmark::Counter::kAvgIterations);
}

void BM_PropertiesWidthDrag(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  const int rebuilds = f.panel->rebuildCount();
  for (auto _ : state) {
    f.move();
    f.settle();
  }
  f.widthSlider().setSliderDown(false);
  counters(state, f, before, rebuilds);
}
BENCHMARK(BM_PropertiesWidthDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel's share of each event: its sync and its paint, after the move and the write.
void BM_PropertiesWidthDragSyncAndPaint(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  const int rebuilds = f.panel->rebuildCount();
  for (auto _ : state) {
    f.move();
    const auto start = std::chrono::steady_clock::now();
    f.settle();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  f.widthSlider().setSliderDown(false);
  counters(state, f, before, rebuilds);
}
BENCHMARK(BM_PropertiesWidthDragSyncAndPaint)->Unit(benchmark::kMillisecond)->UseManualTime();

// Reference: an empty widget of the panel's size repainted into its window's backing store.
void BM_BareWidgetRepaint(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  for (auto _ : state) {
    f.bare->update();
    f.settle();
  }
  state.counters["paints"] = benchmark::Counter(static_cast<double>(f.painted.paints - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareWidgetRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the drag with the panel's body built again at each change.
void BM_PropertiesWidthDragRebuilding(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  const int rebuilds = f.panel->rebuildCount();
  for (auto _ : state) {
    f.panel->forgetBody();
    f.move();
    f.settle();
  }
  f.widthSlider().setSliderDown(false);
  counters(state, f, before, rebuilds);
}
BENCHMARK(BM_PropertiesWidthDragRebuilding)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
