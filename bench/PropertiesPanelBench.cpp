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

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <memory>

#include "app/kit/DoubleSlider.h"
#include "app/kit/SliderRow.h"
#include "app/model/LumatelModel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/panels/ShapeEditorPanel.h"
#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/IdleCanvasView.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

constexpr int kLayers = 20;
constexpr int kPositions = 200;

// Counts the paint events delivered to any widget, so each benchmark shows it painted.
struct PaintCounter : QObject {
  long paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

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

struct Fixture {
  QTemporaryDir settings;
  PaintCounter painted;
  std::shared_ptr<LumatelDocument> document;
  std::unique_ptr<LumatelModel> model;
  std::shared_ptr<bench::IdleCanvasView> canvas = std::make_shared<bench::IdleCanvasView>();
  std::unique_ptr<PropertiesPanel> panel;
  std::unique_ptr<QWidget> bare;
  LumatelDocument::Date time{};
  int position = 0;

  Fixture() {
    bench::ensureApplication();
    UserDefaults::useFile(settings.filePath("Lumatel.conf"));
    const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
    std::vector<LumatelLayer> layers = benchLayers(grid);
    const Uuid active = layers.back().id;
    document = std::make_shared<LumatelDocument>(bench::kPhotoWidth, bench::kPhotoHeight, 300,
                                                 std::move(layers), active);
    document->setClock([this] { return time; });
    document->resetHistory();
    model = std::make_unique<LumatelModel>(false);
    model->setCanvas(canvas);
    auto session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    model->setSessions({session});
    model->setCurrentID(session->id());
    panel = std::make_unique<PropertiesPanel>(*model);
    panel->resize(330, 760);
    panel->show();
    bare = std::make_unique<QWidget>();
    bare->setAutoFillBackground(true);
    bare->resize(330, 760);
    bare->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    settle();
    QCoreApplication::instance()->installEventFilter(&painted);
  }

  // What the event loop would run: the queued syncs, layouts, deletions and the repaint of
  // what changed into the window's backing store.
  void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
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
