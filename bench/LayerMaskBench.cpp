// Layer masks on a 6000 x 4000 photo layer, on all cores: a new mask revealing a feathered
// selection (a rectangle over half the canvas, radius 20), inverting that mask, baking it into
// the frozen pixels (every pixel tile under a hiding mask tile copied first, as after a history
// step) and selecting what it shows; beside a parallel memcpy of the canvas's tiles into memory
// already there and into new tiles, on the same threads. The inversion flips the mask between
// its two states, so its figure is the mean of both.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/document/LumatelDocument.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;
const IRect kSelected{1000, 800, 4000, 2400};
constexpr double kFeather = 20;

struct MaskFixture {
  std::shared_ptr<LumatelDocument> document;
  Uuid id;
  TileSet pixels;  // the photo, frozen
  TileSet mask;    // the mask revealing the feathered selection, frozen

  MaskFixture() {
    document = std::make_shared<LumatelDocument>(bench::photoLikePicture(), 300, "Photo");
    id = document->layers().front().id;
    SelectionMask box(static_cast<std::size_t>(kWidth) * kHeight, 0);
    for (std::int64_t y = kSelected.y; y < kSelected.maxY(); ++y) {
      std::memset(box.data() + y * kWidth + kSelected.x, 255,
                  static_cast<std::size_t>(kSelected.w));
    }
    document->setSelection(
        SelectionTools::selection(SelectionTools::feather(box, kWidth, kHeight, kFeather), kWidth,
                                  kHeight, SelectionOp::replace, nullptr));
    document->addMask(id, NewMask::revealSelection);
    const LumatelLayer& layer = document->layers().front();
    pixels = *layer.pixels;
    mask = *layer.mask;
    pixels.freeze();
    mask.freeze();
  }

  // The layer as the fixture made it: the photo under the new mask.
  void restore() {
    document->setRaster(id, false, pixels, false);
    document->setRaster(id, true, mask, false);
  }

  std::vector<const Tile*> canvasTiles() const {
    std::vector<const Tile*> tiles;
    for (const TilePtr& tile : pixels.tiles()) tiles.push_back(tile.get());
    return tiles;
  }
};

MaskFixture& fixture() {
  static MaskFixture shared;
  return shared;
}

void millis(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_AddMaskRevealingFeatheredSelection(benchmark::State& state) {
  MaskFixture& f = fixture();
  f.restore();
  for (auto _ : state) f.document->addMask(f.id, NewMask::revealSelection);
}
BENCHMARK(BM_AddMaskRevealingFeatheredSelection)->Apply(millis);

void BM_InvertMask(benchmark::State& state) {
  MaskFixture& f = fixture();
  f.restore();
  for (auto _ : state) f.document->invertMask(f.id);
}
BENCHMARK(BM_InvertMask)->Apply(millis);

void BM_ApplyMask(benchmark::State& state) {
  MaskFixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.restore();
    state.ResumeTiming();
    f.document->applyMask(f.id);
  }
}
BENCHMARK(BM_ApplyMask)->Apply(millis);

void BM_SelectMask(benchmark::State& state) {
  MaskFixture& f = fixture();
  f.restore();
  for (auto _ : state) {
    f.document->selectMask(f.id);
    benchmark::DoNotOptimize(f.document->selection().get());
  }
}
BENCHMARK(BM_SelectMask)->Apply(millis);

// References: every tile of the canvas copied in parallel, into memory already there and into
// new tiles.
void BM_CanvasTilesMemcpyParallel(benchmark::State& state) {
  bench::memcpyTilesParallel(state, fixture().canvasTiles());
}
BENCHMARK(BM_CanvasTilesMemcpyParallel)->Apply(millis);

void BM_CanvasTilesMemcpyIntoNewTiles(benchmark::State& state) {
  bench::memcpyTilesIntoNewTiles(state, fixture().canvasTiles());
}
BENCHMARK(BM_CanvasTilesMemcpyIntoNewTiles)->Apply(millis);

}  // namespace
}  // namespace lumatel
