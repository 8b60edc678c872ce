// The filter catalogue at its defaults on a 6000 x 4000 photo and a 1500 x 1000 preview, all
// cores; and the Gaussian blur at radii 2, 10 and 50 beside OpenCV's GaussianBlur of the same
// sigma on the same buffer.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/FilterCatalog.h"
#include "engine/core/LumatelCI.h"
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
  for (auto _ : state) {
    const FxImage blurred = gaussianBlur(image.clampedToExtent(), sigma).cropped(area);
    LumatelCI::context().render(blurred, area, destination.data(),
                                static_cast<std::size_t>(destination.width()) * 4);
    benchmark::DoNotOptimize(destination.data());
  }
  setPixels(state, photo());
}
BENCHMARK(BM_GaussianOurs)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the catalogue: the copy in, a new buffer out and colour capped at alpha.
void BM_GaussianCatalogue(benchmark::State& state) {
  const FilterDef& def = *FilterCatalog::named("gaussian");
  const FilterValues values{{"inputRadius", static_cast<double>(state.range(0))}};
  for (auto _ : state) benchmark::DoNotOptimize(FilterCatalog::apply(def, values, photo()));
  setPixels(state, photo());
}
BENCHMARK(BM_GaussianCatalogue)
    ->Arg(2)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reference: OpenCV's Gaussian of the same sigma (its own kernel size, edge pixels
// repeated) on the same pixels, into a buffer made beforehand, on OpenCV's own threads.
void BM_GaussianOpenCv(benchmark::State& state) {
  const cv::Mat source(photo().height(), photo().width(), CV_8UC4,
                       const_cast<std::uint8_t*>(photo().data()));
  cv::Mat destination(source.size(), source.type());
  const double sigma = static_cast<double>(state.range(0));
  for (auto _ : state) {
    cv::GaussianBlur(source, destination, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(destination.data);
  }
  setPixels(state, photo());
}
BENCHMARK(BM_GaussianOpenCv)
    ->Arg(2)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
