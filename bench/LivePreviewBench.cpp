// The live filter preview's redraw: the model's updatePreview of a Gaussian blur of radius 10 on
// the 6000 x 4000 photo layer of a 20-layer picture holding 60 steps, without a selection and
// with a selection of a quarter of the canvas, beside the filter alone (FilterCatalog::apply,
// the very call the document makes, on the same picture) in the same run. A redraw's own
// cost is the difference: the revert to the last commit, the layer turned into one picture,
// the write-back into tiles (by the selection's coverage when there is one) and the dirty
// marking; the last benchmark measures exactly those, the filter left out, so the two
// readings check each other. Every run holds OpenCV and our loops to the same threads.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "app/model/LumatelModel.h"
#include "bench/BenchThreads.h"
#include "bench/IdleCanvasView.h"
#include "bench/LayeredBenchDocument.h"
#include "engine/document/RasterWriteBack.h"
#include "engine/paint/CanvasSelection.h"
#include "engine/tools/SelectionMask.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

constexpr int kThreads = 8;
// A quarter of the canvas's area, in its middle.
const IRect kQuarter{1500, 1000, 3000, 2000};

const FilterDef& gaussian() { return *FilterCatalog::named("gaussian"); }
const FilterValues kValues{{"inputRadius", 10}};

struct Fixture : bench::LayeredBenchDocument {
  QTemporaryDir settings;
  std::unique_ptr<LumatelModel> model;
  std::shared_ptr<bench::IdleCanvasView> canvas = std::make_shared<bench::IdleCanvasView>();
  Uuid photo;
  SelectionPtr quarter;

  Fixture() {
    UserDefaults::useFile(settings.filePath("Lumatel.conf"));
    model = std::make_unique<LumatelModel>(false);
    model->setCanvas(canvas);
    auto session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    model->setSessions({session});
    model->setCurrentID(session->id());
    photo = document->layers().front().id;
    SelectionMask mask(static_cast<std::size_t>(bench::kPhotoWidth) * bench::kPhotoHeight, 0);
    for (std::int64_t y = kQuarter.y; y < kQuarter.maxY(); ++y) {
      std::fill_n(mask.begin() + y * bench::kPhotoWidth + kQuarter.x, kQuarter.w, 255);
    }
    quarter = Selection::fromMask(mask, bench::kPhotoWidth, bench::kPhotoHeight);
  }

  // The photo active and the selection (or none) committed, as the picture stands when the
  // filter sheet opens; the preview record set as the sheet leaves it.
  void open(bool selected) {
    document->revertToLastCommit();
    document->setActiveID(photo);
    document->setSelection(selected ? quarter : nullptr);
    document->commit("Select");
    model->setPreview(LivePreview{"gaussian", {kValues.begin(), kValues.end()}, true});
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void setup(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("quarter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_UpdatePreview(benchmark::State& state) {
  Fixture& f = fixture();
  const bench::Threads threads(kThreads);
  f.open(state.range(0) == 1);
  for (auto _ : state) f.model->updatePreview();
  f.model->setPreview(std::nullopt);
}
BENCHMARK(BM_UpdatePreview)->Apply(setup);

// The reference: the filter alone on the photo layer's picture. The document filters the whole
// canvas also with a selection, so the work is the same in both cases.
void BM_FilterAlone(benchmark::State& state) {
  Fixture& f = fixture();
  const bench::Threads threads(kThreads);
  const RGBABuffer picture = f.document->layers().front().pixels->toBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(FilterCatalog::apply(gaussian(), kValues, picture));
}
BENCHMARK(BM_FilterAlone)->Apply(setup);

// What a redraw adds to the filter, measured on its own: the revert, the layer's picture, the
// write-back of a filtered picture made once, and the dirty marking.
void BM_RedrawWithoutTheFilter(benchmark::State& state) {
  Fixture& f = fixture();
  const bench::Threads threads(kThreads);
  f.open(state.range(0) == 1);
  const RGBABuffer filtered =
      FilterCatalog::apply(gaussian(), kValues, f.document->layers().front().pixels->toBuffer());
  for (auto _ : state) {
    f.document->revertToLastCommit();
    TileSet raster = *f.document->editableRaster(f.photo, false);
    benchmark::DoNotOptimize(raster.toBuffer());
    const CanvasSelection selection(f.document->selection(), f.document->width(),
                                    f.document->height());
    if (selection.present()) {
      mixIntoRaster(raster, filtered, selection);
    } else {
      copyIntoRaster(raster, filtered, IRect{0, 0, f.document->width(), f.document->height()});
    }
    f.document->setRaster(f.photo, false, std::move(raster), true);
    f.document->markAllDirty();
  }
  f.model->setPreview(std::nullopt);
}
BENCHMARK(BM_RedrawWithoutTheFilter)->Apply(setup);

}  // namespace
}  // namespace lumatel
