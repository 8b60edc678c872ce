// The filter catalogue at its defaults on a 6000 x 4000 photo and a 1500 x 1000 preview, all
// cores; and the Gaussian blur at radii 2, 10 and 50 beside OpenCV's GaussianBlur of the same
// sigma on the same buffer, on all cores and on one. Run the Gaussians with
// --benchmark_enable_random_interleaving so that a busy machine weighs on both alike.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/FilterCatalog.h"
#include "engine/core/LumatelCI.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {
namespace {

constexpr int kPreviewWidth = 1500;
constexpr int kPreviewHeight = 1000;

const RGBABuffer& photo() {
  static const RGBABuffer buffer = bench::photoLikePicture();
  return buffer;
}

const RGBABuffer& preview() {
  static const RGBABuffer buffer = bench::photoLikePicture(kPreviewWidth, kPreviewHeight);
  return buffer;
}

// Arg 1 of the Gaussian benchmarks: 0 for all cores, 1 for one thread (oneTBB limits OpenCV's
// stripes as well as ours, so the single-thread ratio holds on a busy machine too).
std::size_t threadsOf(const benchmark::State& state) {
  return state.range(1) == 1 ? 1 : maximumConcurrency();
}

void gaussianArgs(benchmark::internal::Benchmark* b) {
  for (const int threads : {0, 1}) {
    for (const int radius : {2, 10, 50}) b->Args({radius, threads});
  }
  b->ArgNames({"radius", "single"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void setPixels(benchmark::State& state, const RGBABuffer& buffer) {
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(buffer.width()) * buffer.height() * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate);
}

// FilterCatalog::apply at the entry's defaults: the copy in, the filter and the render out.
void filterAtDefaults(benchmark::State& state, const FilterDef* def, bool full) {
  const RGBABuffer& buffer = full ? photo() : preview();
  const FilterValues values = def->defaults();
  for (auto _ : state) benchmark::DoNotOptimize(FilterCatalog::apply(*def, values, buffer));
  setPixels(state, buffer);
}

// The layer's Gaussian on a clamped image of the photo, rendered into a buffer made
// beforehand: the blur writes straight into it, as OpenCV's does below.
void BM_GaussianOurs(benchmark::State& state) {
  const FxImage image = LumatelCI::image(photo());
  const FxRect area{0, 0, photo().width(), photo().height()};
  RGBABuffer destination(photo().width(), photo().height());
  const double sigma = static_cast<double>(state.range(0));
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    const FxImage blurred = gaussianBlur(image.clampedToExtent(), sigma).cropped(area);
    LumatelCI::context().render(blurred, area, destination.data(),
                                static_cast<std::size_t>(destination.width()) * 4);
    benchmark::DoNotOptimize(destination.data());
  }
  setPixels(state, photo());
  // Up to kDirectGaussianSigmaLimit ours is OpenCV's call itself: the ratio is our overhead.
  state.SetLabel(sigma <= kDirectGaussianSigmaLimit ? "cv::GaussianBlur through our wrapper"
                                                    : "box cascade");
  busy.set(state);
}
BENCHMARK(BM_GaussianOurs)->Apply(gaussianArgs);

// The same through the catalogue: the copy in, a new buffer out and colour capped at alpha.
void BM_GaussianCatalogue(benchmark::State& state) {
  const FilterDef& def = *FilterCatalog::named("gaussian");
  const FilterValues values{{"inputRadius", static_cast<double>(state.range(0))}};
  ConcurrencyLimit limit(threadsOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(FilterCatalog::apply(def, values, photo()));
  setPixels(state, photo());
}
BENCHMARK(BM_GaussianCatalogue)->Apply(gaussianArgs);

// The reference: OpenCV's Gaussian of the same sigma (its own kernel size, edge pixels
// repeated) on the same pixels, into a buffer made beforehand, on OpenCV's own threads.
void BM_GaussianOpenCv(benchmark::State& state) {
  const cv::Mat source(photo().height(), photo().width(), CV_8UC4,
                       const_cast<std::uint8_t*>(photo().data()));
  cv::Mat destination(source.size(), source.type());
  const double sigma = static_cast<double>(state.range(0));
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    cv::GaussianBlur(source, destination, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(destination.data);
  }
  busy.set(state);
  setPixels(state, photo());
  state.SetLabel("exact kernel");
}
BENCHMARK(BM_GaussianOpenCv)->Apply(gaussianArgs);

[[maybe_unused]] const bool registered = [] {
  for (const FilterDef& def : FilterCatalog::all()) {
    if (def.ciName != FilterCatalog::kGrainFilterName && !FxFilter::named(def.ciName)) continue;
    for (const bool full : {false, true}) {
      const std::string name = "BM_Filter/" + def.id + (full ? "/6000x4000" : "/1500x1000");
      benchmark::RegisterBenchmark(name.c_str(), filterAtDefaults, &def, full)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
}  // namespace lumatel
