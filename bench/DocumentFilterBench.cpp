// A Gaussian blur at the catalogue's defaults applied to a 6000 x 4000 photo layer, on all cores:
// without a selection, through a feathered 1000 x 1000 selection, and on a mask of the layer;
// beside FilterCatalog::apply of the same picture in the same run, which is the very call the
// document makes, so the difference is what the document adds: the raster turned into one
// buffer (or the mask into its grey picture and back) and the write-back into tiles. Each run
// starts from the frozen layer, as a live preview does after reverting to the last commit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/BenchSupport.h"
#include "engine/core/FilterCatalog.h"
#include "engine/document/LumatelDocument.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;
const IRect kSelected{2500, 1500, 1000, 1000};
constexpr double kFeather = 20;

const FilterDef& gaussian() { return *FilterCatalog::named("gaussian"); }

struct FilterFixture {
  std::shared_ptr<LumatelDocument> document;
  Uuid id;
  TileSet pixels;  // the photo, frozen
  TileSet mask;    // hiding the left half of the canvas, frozen
  SelectionPtr feathered;

  FilterFixture() {
    document = std::make_shared<LumatelDocument>(bench::photoLikePicture(), 300, "Photo");
    id = document->layers().front().id;
    pixels = *document->layers().front().pixels;
    pixels.freeze();
    mask = TileSet(document->grid());
    for (int index = 0; index < document->grid().count(); ++index) {
      if (document->grid().rect(index).x < kWidth / 2) {
        std::memset(mask.writable(index).pixels(), 255, kTileBytes);
      }
    }
    mask.freeze();
    SelectionMask box(static_cast<std::size_t>(kWidth) * kHeight, 0);
    for (std::int64_t y = kSelected.y; y < kSelected.maxY(); ++y) {
      std::memset(box.data() + y * kWidth + kSelected.x, 255,
                  static_cast<std::size_t>(kSelected.w));
    }
    feathered = SelectionTools::selection(SelectionTools::feather(box, kWidth, kHeight, kFeather),
                                          kWidth, kHeight, SelectionOp::replace, nullptr);
  }

  void restore() {
    document->setRaster(id, false, pixels, false);
    document->setRaster(id, true, mask, false);
  }
};

FilterFixture& fixture() {
  static FilterFixture made;
  return made;
}

void setPixels(benchmark::State& state) {
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * 1e-6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// Arg: 0 the pixels without a selection, 1 the pixels through the feathered selection, 2 the
// mask without a selection.
void BM_ApplyFilter(benchmark::State& state) {
  FilterFixture& f = fixture();
  const FilterValues values = gaussian().defaults();
  f.document->setSelection(state.range(0) == 1 ? f.feathered : nullptr);
  const bool mask = state.range(0) == 2;
  for (auto _ : state) {
    f.restore();
    benchmark::DoNotOptimize(f.document->applyFilter(gaussian(), values, f.id, mask));
  }
  f.restore();
  f.document->setSelection(nullptr);
  setPixels(state);
}
BENCHMARK(BM_ApplyFilter)
    ->ArgName("case")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reference: the catalogue's own run on the same canvas-sized picture.
void BM_CatalogueApply(benchmark::State& state) {
  const RGBABuffer picture = fixture().pixels.toBuffer();
  const FilterValues values = gaussian().defaults();
  for (auto _ : state) benchmark::DoNotOptimize(FilterCatalog::apply(gaussian(), values, picture));
  setPixels(state);
}
BENCHMARK(BM_CatalogueApply)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
