// The tile compositor on a 6000 x 4000 canvas: flattening stacks of 1, 5 and 20 full layers in
// normal mode, in a mix of the separable modes and in a mix of the non-separable ones, on one
// core and on all of them, beside QPainter drawing the same normal-mode stack tile by tile
// (source-over on premultiplied RGBA8888, the destination a view of the output buffer); and
// the display images of 16 dirty tiles over 20 layers; and every separable mode QPainter has
// beside its composition mode.
//
// The layers are semi-transparent (alpha 96...223, varying from pixel to pixel), so that every
// layer is really blended: over opaque layers QPainter's source-over degenerates to a copy.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Compositor.h"
#include "engine/core/TileSet.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kMaxLayers = bench::kSemiTransparentLayers;

const TileGrid& grid() {
  static const TileGrid g(bench::kPhotoWidth, bench::kPhotoHeight);
  return g;
}

const std::vector<TileSet>& layerTiles() { return bench::semiTransparentLayers(); }

enum class Mix { normal, separable, nonSeparable };

BlendMode modeOf(Mix mix, int layer) {
  if (layer == 0 || mix == Mix::normal) return BlendMode::normal;
  const auto modes = allCases<BlendMode>();
  if (mix == Mix::separable) return modes[1 + (layer - 1) % 14];  // multiply ... linearBurn
  return modes[15 + (layer - 1) % 4];                             // hue ... luminosity
}

std::vector<CompositeInput> inputs(Mix mix, int count) {
  std::vector<CompositeInput> layers;
  for (int l = 0; l < count; ++l) {
    layers.emplace_back(layerTiles()[static_cast<std::size_t>(l)].tiles(), 1.0f, modeOf(mix, l),
                        false, true);
  }
  return layers;
}

std::size_t threadsFor(const benchmark::State& state) {
  return state.range(1) == 1 ? 1 : maximumConcurrency();
}

void setRates(benchmark::State& state, int layers, double pixelsPerIteration) {
  state.counters["Mpx_layer_per_s"] = benchmark::Counter(
      pixelsPerIteration * layers / 1e6 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void flattenStack(benchmark::State& state, Mix mix) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<CompositeInput> layers = inputs(mix, count);
  ConcurrencyLimit limit(threadsFor(state));
  const bench::BusyThreads busy;
  for (auto _ : state) benchmark::DoNotOptimize(Compositor::flatten(layers, grid()).data());
  busy.set(state);
  setRates(state, count, static_cast<double>(grid().width()) * grid().height());
}

RGBABuffer qpainterFlatten(int count, QPainter::CompositionMode mode);

// The normal stack, each iteration timing ours and then QPainter's flatten of the same stack,
// so that "x_QPainter_time" compares the two under the same load.
void BM_FlattenNormal(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<CompositeInput> layers = inputs(Mix::normal, count);
  ConcurrencyLimit limit(threadsFor(state));
  bench::timePaired(
      state, "QPainter",
      [&] { benchmark::DoNotOptimize(Compositor::flatten(layers, grid()).data()); },
      [&] {
        benchmark::DoNotOptimize(
            qpainterFlatten(count, QPainter::CompositionMode_SourceOver).data());
      });
  setRates(state, count, static_cast<double>(grid().width()) * grid().height());
}

void BM_FlattenSeparableMix(benchmark::State& state) { flattenStack(state, Mix::separable); }
void BM_FlattenNonSeparableMix(benchmark::State& state) { flattenStack(state, Mix::nonSeparable); }

// A stack drawn by QPainter, tile by tile like the compositor, into the tile's rectangle of a
// fresh canvas buffer: the bottom layer in source-over, the others in `mode`.
RGBABuffer qpainterFlatten(int count, QPainter::CompositionMode mode) {
  const std::vector<TileSet>& sets = layerTiles();
  RGBABuffer out(grid().width(), grid().height());
  const std::size_t stride = static_cast<std::size_t>(out.width()) * 4;
  concurrentPerform(static_cast<std::size_t>(grid().count()), [&](std::size_t t) {
    const IRect r = grid().rect(static_cast<int>(t));
    QImage target(out.row(static_cast<int>(r.y)) + r.x * 4, static_cast<int>(r.w),
                  static_cast<int>(r.h), static_cast<qsizetype>(stride),
                  QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&target);
    for (int l = 0; l < count; ++l) {
      painter.setCompositionMode(l == 0 ? QPainter::CompositionMode_SourceOver : mode);
      const Tile& tile = *sets[static_cast<std::size_t>(l)].tile(static_cast<int>(t));
      const QImage source(tile.pixels(), static_cast<int>(r.w), static_cast<int>(r.h),
                          static_cast<qsizetype>(kTileRowBytes),
                          QImage::Format_RGBA8888_Premultiplied);
      painter.drawImage(0, 0, source);
    }
  });
  return out;
}

// The same normal-mode stack drawn by QPainter.
void BM_QPainterFlattenNormal(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ConcurrencyLimit limit(threadsFor(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qpainterFlatten(count, QPainter::CompositionMode_SourceOver).data());
  }
  busy.set(state);
  setRates(state, count, static_cast<double>(grid().width()) * grid().height());
}

void stackArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"layers", "single"});
  for (int layers : {1, 5, 20}) {
    for (int single : {1, 0}) b->Args({layers, single});
  }
  b->Unit(benchmark::kMillisecond);
}
void flattenArguments(benchmark::internal::Benchmark* b) { stackArguments(b->UseRealTime()); }
void pairedArguments(benchmark::internal::Benchmark* b) { stackArguments(b->UseManualTime()); }

BENCHMARK(BM_QPainterFlattenNormal)->Apply(flattenArguments);
BENCHMARK(BM_FlattenNormal)->Apply(pairedArguments);
BENCHMARK(BM_FlattenSeparableMix)->Apply(flattenArguments);
BENCHMARK(BM_FlattenNonSeparableMix)->Apply(flattenArguments);

// Each separable mode QPainter has, ours beside its CompositionMode on the same stack: five
// layers, the bottom one normal and the four above it in the mode, tile by tile on the same
// threads. QPainter follows the W3C compositing formulas on premultiplied bytes, rounding to
// bytes after every layer; "max_diff" and "mean_diff" give how far its canvas lies from ours
// (soft light, colour dodge and colour burn use other formulas there).
struct QtMode {
  BlendMode ours;
  QPainter::CompositionMode qt;
};
constexpr QtMode kQtModes[] = {
    {BlendMode::multiply, QPainter::CompositionMode_Multiply},
    {BlendMode::screen, QPainter::CompositionMode_Screen},
    {BlendMode::overlay, QPainter::CompositionMode_Overlay},
    {BlendMode::darken, QPainter::CompositionMode_Darken},
    {BlendMode::lighten, QPainter::CompositionMode_Lighten},
    {BlendMode::colorDodge, QPainter::CompositionMode_ColorDodge},
    {BlendMode::colorBurn, QPainter::CompositionMode_ColorBurn},
    {BlendMode::hardLight, QPainter::CompositionMode_HardLight},
    {BlendMode::softLight, QPainter::CompositionMode_SoftLight},
    {BlendMode::difference, QPainter::CompositionMode_Difference},
    {BlendMode::exclusion, QPainter::CompositionMode_Exclusion},
};
constexpr int kModeLayers = 5;

std::vector<CompositeInput> modeInputs(BlendMode mode) {
  std::vector<CompositeInput> layers;
  for (int l = 0; l < kModeLayers; ++l) {
    layers.emplace_back(layerTiles()[static_cast<std::size_t>(l)].tiles(), 1.0f,
                        l == 0 ? BlendMode::normal : mode, false, true);
  }
  return layers;
}

void setModeCounters(benchmark::State& state) {
  setRates(state, kModeLayers, static_cast<double>(grid().width()) * grid().height());
}

void BM_FlattenMode(benchmark::State& state) {
  const std::vector<CompositeInput> layers = modeInputs(kQtModes[state.range(0)].ours);
  ConcurrencyLimit limit(threadsFor(state));
  const bench::BusyThreads busy;
  for (auto _ : state) benchmark::DoNotOptimize(Compositor::flatten(layers, grid()).data());
  busy.set(state);
  setModeCounters(state);
  state.SetLabel(std::string(rawValue(kQtModes[state.range(0)].ours)));
}

void BM_QPainterFlattenMode(benchmark::State& state) {
  const QtMode mode = kQtModes[state.range(0)];
  ConcurrencyLimit limit(threadsFor(state));
  const bench::BusyThreads busy;
  for (auto _ : state) benchmark::DoNotOptimize(qpainterFlatten(kModeLayers, mode.qt).data());
  busy.set(state);
  setModeCounters(state);
  state.SetLabel(std::string(rawValue(mode.ours)));
  const RGBABuffer ours = Compositor::flatten(modeInputs(mode.ours), grid());
  const RGBABuffer theirs = qpainterFlatten(kModeLayers, mode.qt);
  int largest = 0;
  double sum = 0;
  for (std::size_t i = 0; i < ours.byteCount(); ++i) {
    const int d = std::abs(int{ours.data()[i]} - int{theirs.data()[i]});
    largest = std::max(largest, d);
    sum += d;
  }
  state.counters["max_diff"] = largest;
  state.counters["mean_diff"] = sum / static_cast<double>(ours.byteCount());
}

void modeArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "single"});
  for (int single : {1, 0}) {
    for (int m = 0; m < static_cast<int>(std::size(kQtModes)); ++m) b->Args({m, single});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_FlattenMode)->Apply(modeArguments);
BENCHMARK(BM_QPainterFlattenMode)->Apply(modeArguments);

// The display images of 16 dirty tiles (a 4 x 4 block) over 20 normal layers.
void BM_CompositeImagesOf16Tiles(benchmark::State& state) {
  const std::vector<CompositeInput> layers = inputs(Mix::normal, kMaxLayers);
  std::vector<int> dirty;
  for (int row = 5; row < 9; ++row) {
    for (int col = 10; col < 14; ++col) dirty.push_back(row * grid().cols() + col);
  }
  ConcurrencyLimit limit(threadsFor(state));
  const bench::BusyThreads busy;
  for (auto _ : state) benchmark::DoNotOptimize(Compositor::compositeImages(dirty, layers, grid()));
  busy.set(state);
  setRates(state, kMaxLayers, 16.0 * kTileSize * kTileSize);
}
BENCHMARK(BM_CompositeImagesOf16Tiles)
    ->ArgNames({"layers", "single"})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumatel
