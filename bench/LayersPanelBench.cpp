// The Layers panel over a 6000 x 4000 picture of 100 layers (10 groups of 5, 20 masks): the
// panel 330 x 400, shown on the offscreen platform, one thread. Each event is timed to the end
// of the repaint it causes:
//   - one step of an Opacity drag: the slider's write, the model's setLayer, the panel's sync
//     and the paint (merged into one history step by the fixed clock);
//   - adding and then deleting a layer, and undoing and then redoing a step: two events per
//     iteration, each timed alone, the rows giving the mean of one event.
// In the same run, the references: a bare QWidget of the panel's size repainted, and the drag
// event with every row made again (the rows dropped before each sync), as a panel that rebuilt
// its list would.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/kit/DoubleSlider.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LayersPanel.h"
#include "bench/BenchSupport.h"
#include "bench/PanelBenchHost.h"

namespace lumatel {
namespace {

constexpr int kGroups = 10;
constexpr int kPerGroup = 5;
constexpr int kTopLevel = 100 - kGroups - kGroups * kPerGroup;  // pixel layers outside groups
constexpr int kMasks = 20;

// A pixel layer holding one tile of its own colour somewhere on the canvas.
LumatelLayer blockLayer(const std::string& name, const TileGrid& grid, int n) {
  LumatelLayer layer = LumatelLayer::pixelLayer(name, grid);
  std::memset(layer.pixels->writable((n * 37) % grid.count()).pixels(), 40 + n % 200, kTileBytes);
  return layer;
}

std::vector<LumatelLayer> benchLayers(const TileGrid& grid) {
  std::vector<LumatelLayer> layers;
  int n = 0;
  int masks = 0;
  const auto masked = [&](LumatelLayer layer) {
    if (masks < kMasks && n % 4 == 0) {
      layer.mask = TileSet(grid);
      std::memset(layer.mask->writable((n * 11) % grid.count()).pixels(), 128, kTileBytes);
      ++masks;
    }
    ++n;
    return layer;
  };
  for (int i = 0; i < kTopLevel; ++i) {
    layers.push_back(masked(blockLayer("Layer " + std::to_string(n), grid, n)));
    if (i % 4 == 3 && static_cast<int>(layers.size()) < kTopLevel + kGroups) {
      LumatelLayer group(Uuid::random(), "Group " + std::to_string(n), LumatelLayerKind::group);
      ++n;
      for (int c = 0; c < kPerGroup; ++c) {
        group.children.push_back(masked(blockLayer("Member " + std::to_string(n), grid, n)));
      }
      layers.push_back(std::move(group));
    }
  }
  return layers;
}

struct Fixture : bench::PanelBenchHost {
  std::unique_ptr<LayersPanel> panel;
  double opacity = 100;

  Fixture() : PanelBenchHost(photoAndLayers(), std::nullopt) {
    // The active layer is one in the middle of the list.
    document->setActiveID(document->layers()[document->layers().size() / 2].id);
    document->resetHistory();
    panel = std::make_unique<LayersPanel>(*model);
    show(*panel, {330, 400});
  }

  static std::vector<LumatelLayer> photoAndLayers() {
    const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
    std::vector<LumatelLayer> layers = benchLayers(grid);
    // The bottom layer is the photo, every tile present.
    layers.front().name = "Photo";
    layers.front().pixels =
        LumatelDocument(bench::photoLikePicture(), 300, "Photo").layers()[0].pixels;
    return layers;
  }

  // One step of the drag, written as the slider writes it.
  void dragStep() {
    opacity = opacity > 20 ? opacity - 0.5 : 100;
    DoubleSlider& slider = *panel->opacitySlider();
    slider.setSliderDown(true);
    slider.setValue(static_cast<int>(opacity / 100 * DoubleSlider::kContinuousTicks));
    settle();
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

// Paint events per iteration, from the count before the loop.
void paintsPerIteration(benchmark::State& state, const Fixture& f, long before) {
  state.counters["paints"] = benchmark::Counter(static_cast<double>(f.painted.paints - before),
                                                benchmark::Counter::kAvgIterations);
}

void counters(benchmark::State& state, const Fixture& f) {
  int groups = 0, masks = 0;
  const std::vector<LumatelLayer> all = f.document->allLayers();
  for (const LumatelLayer& layer : all) {
    groups += layer.isGroup() ? 1 : 0;
    masks += layer.hasMask() ? 1 : 0;
  }
  state.counters["layers"] = static_cast<double>(all.size());
  state.counters["groups"] = groups;
  state.counters["masks"] = masks;
  state.counters["rows"] = static_cast<double>(f.panel->rows().size());
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}

void BM_LayersPanelOpacityDrag(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  for (auto _ : state) f.dragStep();
  paintsPerIteration(state, f, before);
  f.panel->opacitySlider()->setSliderDown(false);
  counters(state, f);
}
BENCHMARK(BM_LayersPanelOpacityDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two events per iteration, each timed alone: the row's time is the mean of one event, and the
// counters give each kind's mean in milliseconds and the paints per event.
template <class First, class Second>
void timeEventPairs(benchmark::State& state, Fixture& f, const char* firstName, First first,
                    const char* secondName, Second second) {
  const long before = f.painted.paints;
  double firstSeconds = 0, secondSeconds = 0;
  for (auto _ : state) {
    const double a = bench::secondsOf([&] {
      first();
      f.settle();
    });
    const double b = bench::secondsOf([&] {
      second();
      f.settle();
    });
    state.SetIterationTime((a + b) / 2);
    firstSeconds += a;
    secondSeconds += b;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters[std::string(firstName) + "_ms"] = firstSeconds / iterations * 1e3;
  state.counters[std::string(secondName) + "_ms"] = secondSeconds / iterations * 1e3;
  state.counters["paints"] = static_cast<double>(f.painted.paints - before) / (2 * iterations);
  state.SetLabel("per event");
}

void BM_LayersPanelAddThenDelete(benchmark::State& state) {
  Fixture& f = fixture();
  timeEventPairs(
      state, f, "add", [&] { f.model->addLayer(); }, "delete", [&] { f.model->deleteLayer(); });
  counters(state, f);
}
BENCHMARK(BM_LayersPanelAddThenDelete)->Unit(benchmark::kMillisecond)->UseManualTime();

// Undo and redo of one step that shows or hides the top layer.
void BM_LayersPanelUndoThenRedo(benchmark::State& state) {
  Fixture& f = fixture();
  f.time += std::chrono::seconds(10);
  f.model->toggleVisible(f.document->layers().back().id);  // the top row, in view
  f.settle();
  timeEventPairs(
      state, f, "undo", [&] { f.model->undo(); }, "redo", [&] { f.model->redo(); });
  counters(state, f);
}
BENCHMARK(BM_LayersPanelUndoThenRedo)->Unit(benchmark::kMillisecond)->UseManualTime();

// Reference: an empty widget of the panel's size, filled with its background, repainted into
// its window's backing store as the panel is.
void BM_BareWidgetRepaint(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  for (auto _ : state) {
    f.bare->update();
    f.settle();
  }
  paintsPerIteration(state, f, before);
}
BENCHMARK(BM_BareWidgetRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the drag step with every row made again at each sync.
void BM_LayersPanelDragRebuildingRows(benchmark::State& state) {
  Fixture& f = fixture();
  const long before = f.painted.paints;
  for (auto _ : state) {
    f.panel->forgetRows();
    f.dragStep();
  }
  f.panel->opacitySlider()->setSliderDown(false);
  paintsPerIteration(state, f, before);
  counters(state, f);
}
BENCHMARK(BM_LayersPanelDragRebuildingRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
