// Layer effects on a 6000 x 4000 canvas, all cores: a full-canvas photo layer with the default
// shadow, glow and stroke, the same with shadow blur 100 and stroke width 50, and a 600 x 200
// text. Beside them, in the same run and on the same cores, OpenCV's GaussianBlur and its
// dilate with an elliptic kernel of the radii the chain uses, on the photo's alpha plane (the
// kernels our chain runs, without its moves, colouring and tiles), and our own blur and disc of
// the same on the same plane. Up to sigma 12 our blur is that very cv::GaussianBlur call, so its
// row beside OpenCV's is our overhead; GaussianBench sets the cascade beyond it beside OpenCV.
// Run with --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/LumatelCI.h"
#include "engine/core/TileSet.h"
#include "engine/document/LayerEffects.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/Morphology.h"

namespace lumatel {
namespace {

constexpr int W = bench::kPhotoWidth, H = bench::kPhotoHeight;

const TileSet& photoLayer() {
  static const TileSet layer = TileSet::from(bench::photoLikePicture());
  return layer;
}

// Glyph-like antialiased strokes, rings and bars of 12 letters, over 600 x 200 in the middle of
// an otherwise transparent canvas.
const TileSet& textLayer() {
  static const TileSet layer = [] {
    constexpr int kTextWidth = 600, kTextHeight = 200, x0 = 2700, y0 = 1900;
    RGBABuffer text(kTextWidth, kTextHeight);
    for (int y = 0; y < kTextHeight; ++y) {
      for (int x = 0; x < kTextWidth; ++x) {
        const int letter = x / 50;
        const double u = x % 50 + 0.5 - 25, v = y + 0.5 - 100;
        const double ring = std::abs(std::hypot(u, v * 0.4) - 18) - 4;
        const double bar = std::abs(u) - 5;
        const double edge = letter % 3 == 0 ? bar : ring;
        const double coverage = std::clamp(0.5 - edge, 0.0, 1.0);
        if (std::abs(v) > 80) continue;
        const auto a = static_cast<std::uint8_t>(std::lround(coverage * 255));
        std::uint8_t* p = text.row(y) + x * 4;
        p[0] = p[1] = p[2] = a / 4;
        p[3] = a;
      }
    }
    TileSet set{TileGrid(W, H)};
    set.write(text, IRect{x0, y0, kTextWidth, kTextHeight});
    return set;
  }();
  return layer;
}

EffectsSpec defaultEffects() {
  EffectsSpec e;
  e.shadowOn = e.glowOn = e.strokeOn = true;
  return e;
}

EffectsSpec wideEffects() {
  EffectsSpec e = defaultEffects();
  e.shadowBlur = 100;
  e.strokeWidth = 50;
  return e;
}

void run(benchmark::State& state, const TileSet& layer, const EffectsSpec& effects) {
  for (auto _ : state) benchmark::DoNotOptimize(LayerEffects::under(layer, effects));
}

void BM_UnderPhotoDefault(benchmark::State& state) { run(state, photoLayer(), defaultEffects()); }
void BM_UnderPhotoBlur100Stroke50(benchmark::State& state) {
  run(state, photoLayer(), wideEffects());
}
void BM_UnderText600x200(benchmark::State& state) { run(state, textLayer(), defaultEffects()); }
BENCHMARK(BM_UnderPhotoDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnderPhotoBlur100Stroke50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnderText600x200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photo's alpha plane, the input of every kernel below.
const std::vector<std::uint8_t>& alphaPlane() {
  static const std::vector<std::uint8_t> plane = [] {
    const RGBABuffer photo = bench::photoLikePicture();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = photo.data()[i * 4 + 3];
    return bytes;
  }();
  return plane;
}

// Arg 1 of the kernels: 0 for all cores, 1 for one thread (oneTBB limits OpenCV's stripes as
// well as ours; OpenCV's dilate of bytes runs on one thread either way).
std::size_t threadsOf(const benchmark::State& state) {
  return state.range(1) == 1 ? 1 : maximumConcurrency();
}

// Arg 0: sigma times 10 (the defaults' 4 and 6, and 50 for shadow blur 100).
void sigmaArgs(benchmark::internal::Benchmark* b) {
  for (const int single : {0, 1}) {
    for (const int tenths : {40, 60, 500}) b->Args({tenths, single});
  }
  b->ArgNames({"sigma_x10", "single"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Arg 0: the disc's radius (the stroke's 3 and the glow's 4 by default, 50 for stroke width
// 50).
void radiusArgs(benchmark::internal::Benchmark* b) {
  for (const int single : {0, 1}) {
    for (const int radius : {3, 4, 50}) b->Args({radius, single});
  }
  b->ArgNames({"radius", "single"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_GaussianOpenCv(benchmark::State& state) {
  const cv::Mat source(H, W, CV_8UC1, const_cast<std::uint8_t*>(alphaPlane().data()));
  cv::Mat destination(source.size(), source.type());
  const double sigma = static_cast<double>(state.range(0)) / 10;
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    cv::GaussianBlur(source, destination, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(destination.data);
  }
  busy.set(state);
}
BENCHMARK(BM_GaussianOpenCv)->Apply(sigmaArgs);

void BM_GaussianOurs(benchmark::State& state) {
  const FxImage plane = LumatelCI::maskImage(alphaPlane(), W, H).clampedToExtent();
  std::vector<std::uint8_t> destination(alphaPlane().size());
  const double sigma = static_cast<double>(state.range(0)) / 10;
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    LumatelCI::context().render(gaussianBlur(plane, sigma), {0, 0, W, H}, destination.data(), W);
    benchmark::DoNotOptimize(destination.data());
  }
  busy.set(state);
}
BENCHMARK(BM_GaussianOurs)->Apply(sigmaArgs);

void BM_DilateOpenCv(benchmark::State& state) {
  const cv::Mat source(H, W, CV_8UC1, const_cast<std::uint8_t*>(alphaPlane().data()));
  cv::Mat destination(source.size(), source.type());
  const int radius = static_cast<int>(state.range(0));
  const cv::Mat disc =
      cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    cv::dilate(source, destination, disc, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(destination.data);
  }
  busy.set(state);
}
BENCHMARK(BM_DilateOpenCv)->Apply(radiusArgs);

void BM_DilateOurs(benchmark::State& state) {
  const FxImage plane = LumatelCI::maskImage(alphaPlane(), W, H).clampedToExtent();
  std::vector<std::uint8_t> destination(alphaPlane().size());
  const double radius = static_cast<double>(state.range(0));
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    LumatelCI::context().render(morphologyMaximum(plane, radius), {0, 0, W, H}, destination.data(),
                                W);
    benchmark::DoNotOptimize(destination.data());
  }
  busy.set(state);
}
BENCHMARK(BM_DilateOurs)->Apply(radiusArgs);

}  // namespace
}  // namespace lumatel
