// What the application model's command funnel adds to a history commit, on a 6000 x 4000
// picture of 20 layers holding 60 steps: setLayer over a slider drag (one call every 16 ms of
// the injected clock, each merged into the drag's one step) beside the bare update and keyed
// commit of the same change, and act with a one-tile edit beside the bare edit and commit.
// The model's extra work is the session lookup, marking every tile dirty (setLayer), the
// canvas's refresh call (to a canvas that does nothing), the tick and the change signal.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "app/model/LumatelModel.h"
#include "bench/IdleCanvasView.h"
#include "bench/LayeredBenchDocument.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

struct Fixture : bench::LayeredBenchDocument {
  QTemporaryDir settings;
  std::unique_ptr<LumatelModel> model;
  std::shared_ptr<bench::IdleCanvasView> canvas = std::make_shared<bench::IdleCanvasView>();
  Uuid dragged;
  int viewSyncs = 0;
  double opacity = 1;

  Fixture() {
    // The benchmark never reads or writes the user's settings.
    UserDefaults::useFile(settings.filePath("Lumatel.conf"));
    model = std::make_unique<LumatelModel>(false);
    model->setCanvas(canvas);
    // One view listening, as the panels do.
    QObject::connect(model.get(), &LumatelModel::changed, [this] { ++viewSyncs; });
    auto session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    model->setSessions({session});
    model->setCurrentID(session->id());
    dragged = document->layers()[7].id;
  }

  // The next value of the dragged slider.
  void drag(LumatelLayer& layer) {
    opacity = opacity > 0.1 ? opacity - 0.001 : 1;
    layer.opacity = opacity;
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void micros(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_ModelSetLayerDrag(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.advanceFrame();
    f.model->setLayer(f.dragged, "Opacity", [&](LumatelLayer& layer) { f.drag(layer); });
  }
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_ModelSetLayerDrag)->Apply(micros);

// Reference: the same change straight on the document and its keyed commit.
void BM_BareSetLayerCommit(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string key = "Opacity" + f.dragged.string();
  for (auto _ : state) {
    f.advanceFrame();
    f.document->update(f.dragged, false, [&](LumatelLayer& layer) { f.drag(layer); });
    f.document->commit("Opacity", key);
  }
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_BareSetLayerCommit)->Apply(micros);

void BM_ModelActOneTile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.advanceFrame();
    f.model->act("Brush Stroke", [&](LumatelDocument&) {
      f.touch();
      return true;
    });
  }
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_ModelActOneTile)->Apply(micros);

// Reference: the same one-tile edit and its commit straight on the document.
void BM_BareCommitOneTile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.advanceFrame();
    f.touch();
    f.document->commit("Brush Stroke");
  }
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_BareCommitOneTile)->Apply(micros);

}  // namespace
}  // namespace lumatel
