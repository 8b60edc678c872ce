// The Gaussian blur of 8-bit planes on the green channel of the 6000 x 4000 photo-like picture,
// each row on one thread and on all cores (OpenCV held to the same count; the "threads" counter
// says how many were busy).
//
// Up to sigma 12 ours is cv::GaussianBlur itself, so BM_Ours's "x_GaussianBlur_time" (the call
// timed in the same iteration) is the overhead of our wrapper (edge handling, tiling, the output
// copy). Beyond it ours is a cascade of box means: "x_blurs_time" compares it with six cv::blur
// passes of the same radii (the same algorithm) in the same iteration; BM_CvBoxBlurs and
// BM_CvGaussian (the exact kernel, another algorithm) time the references alone. BM_CascadeError
// reports how far the cascade's bytes lie from an exact Gaussian on the shared landscape photo (or
// the photo-like picture when the photo is absent). Run with
// --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchThreads.h"
#include "bench/SharedPhotos.h"
#include "engine/core/LumatelCI.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {
namespace {

struct Plane {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};

Plane greenOf(const RGBABuffer& picture) {
  Plane plane{picture.width(), picture.height(), {}};
  plane.bytes.resize(static_cast<std::size_t>(plane.width) * plane.height);
  for (int y = 0; y < plane.height; ++y) {
    const std::uint8_t* row = picture.row(y);
    for (int x = 0; x < plane.width; ++x) {
      plane.bytes[static_cast<std::size_t>(y) * plane.width + x] = row[x * 4 + 1];
    }
  }
  return plane;
}

const Plane& photoPlane() {
  static const Plane plane = greenOf(bench::photoLikePicture());
  return plane;
}

// Arg 0: sigma; arg 1: 1 for one thread, 0 for all cores.
int threadsOf(const benchmark::State& state) {
  return state.range(1) == 1 ? 1 : static_cast<int>(maximumConcurrency());
}

void sigmaArgs(benchmark::internal::Benchmark* b, std::initializer_list<int> sigmas) {
  for (const int single : {1, 0}) {
    for (const int sigma : sigmas) b->Args({sigma, single});
  }
  b->ArgNames({"sigma", "single"})->Unit(benchmark::kMillisecond);
}
void cascadeArgs(benchmark::internal::Benchmark* b) { sigmaArgs(b, {13, 25, 50, 100}); }
void allArgs(benchmark::internal::Benchmark* b) { sigmaArgs(b, {4, 6, 12, 13, 25, 50, 100}); }

std::string cascadeLabel() { return std::to_string(kCascadeBoxes) + " box means"; }

std::vector<std::uint8_t> oursOf(const Plane& plane, double sigma) {
  const FxImage image =
      LumatelCI::maskImage(plane.bytes, plane.width, plane.height).clampedToExtent();
  std::vector<std::uint8_t> out(plane.bytes.size());
  LumatelCI::context().render(gaussianBlur(image, sigma), {0, 0, plane.width, plane.height},
                              out.data(), plane.width);
  return out;
}

cv::Mat matOf(const Plane& plane) {
  return cv::Mat(plane.height, plane.width, CV_8UC1, const_cast<std::uint8_t*>(plane.bytes.data()));
}

// The six cv::blur passes of the cascade's radii, the same algorithm as ours with OpenCV's
// rounding to bytes after every pass where ours keeps whole sums.
void cvBoxBlurs(const cv::Mat& source, cv::Mat& a, cv::Mat& b, double sigma) {
  const cv::Mat* from = &source;
  for (const int r : gaussianCascadeRadii(sigma)) {
    cv::Mat& to = from == &a ? b : a;
    cv::blur(*from, to, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    from = &to;
  }
  benchmark::DoNotOptimize(from->data);
}

// Ours, each pass followed in the same iteration by the reference on the same plane:
// cv::GaussianBlur up to sigma 12 (the call we make), the six cv::blur passes beyond.
void BM_Ours(benchmark::State& state) {
  const Plane& plane = photoPlane();
  const FxImage image =
      LumatelCI::maskImage(plane.bytes, plane.width, plane.height).clampedToExtent();
  std::vector<std::uint8_t> out(plane.bytes.size());
  const auto sigma = static_cast<double>(state.range(0));
  const cv::Mat source = matOf(plane);
  cv::Mat a(source.size(), source.type()), b(source.size(), source.type());
  const bool direct = sigma <= kDirectGaussianSigmaLimit;
  bench::Threads threads(threadsOf(state));
  bench::timePaired(
      state, direct ? "GaussianBlur" : "blurs",
      [&] {
        LumatelCI::context().render(gaussianBlur(image, sigma), {0, 0, plane.width, plane.height},
                                    out.data(), plane.width);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        if (direct) {
          cv::GaussianBlur(source, a, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
          benchmark::DoNotOptimize(a.data);
        } else {
          cvBoxBlurs(source, a, b, sigma);
        }
      });
  state.SetLabel(direct ? "cv::GaussianBlur through our wrapper" : cascadeLabel());
}
BENCHMARK(BM_Ours)->Apply(allArgs)->UseManualTime();

void BM_CvGaussian(benchmark::State& state) {
  const cv::Mat source = matOf(photoPlane());
  cv::Mat destination(source.size(), source.type());
  const auto sigma = static_cast<double>(state.range(0));
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) {
    cv::GaussianBlur(source, destination, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(destination.data);
  }
  threads.report(state);
  state.SetLabel("exact kernel");
}
BENCHMARK(BM_CvGaussian)->Apply(allArgs)->UseRealTime();

// The six cv::blur passes alone.
void BM_CvBoxBlurs(benchmark::State& state) {
  const cv::Mat source = matOf(photoPlane());
  cv::Mat a(source.size(), source.type()), b(source.size(), source.type());
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) cvBoxBlurs(source, a, b, static_cast<double>(state.range(0)));
  threads.report(state);
  state.SetLabel(cascadeLabel());
}
BENCHMARK(BM_CvBoxBlurs)->Apply(cascadeArgs)->UseRealTime();

// The exact Gaussian of a plane in floats, its kernel reaching 5 sigma, rounded to bytes.
std::vector<std::uint8_t> exactGaussian(const Plane& plane, double sigma) {
  cv::Mat real;
  matOf(plane).convertTo(real, CV_32F);
  const int side = 2 * static_cast<int>(std::ceil(5 * sigma)) + 1;
  cv::Mat blurred;
  cv::GaussianBlur(real, blurred, cv::Size(side, side), sigma, sigma, cv::BORDER_REPLICATE);
  cv::Mat bytes;
  blurred.convertTo(bytes, CV_8U);
  return {bytes.data, bytes.data + plane.bytes.size()};
}

// At most 1600 x 1600 pixels of the middle of the landscape photo's green channel, so that
// the exact reference stays quick.
const Plane& errorPlane() {
  static const Plane plane = [] {
    const Plane whole = bench::landscapePhoto() ? greenOf(*bench::landscapePhoto())
                                                : greenOf(bench::photoLikePicture());
    const int w = std::min(whole.width, 1600), h = std::min(whole.height, 1600);
    const int x0 = (whole.width - w) / 2, y0 = (whole.height - h) / 2;
    Plane cut{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y) {
      std::copy_n(whole.bytes.data() + static_cast<std::size_t>(y0 + y) * whole.width + x0, w,
                  cut.bytes.data() + static_cast<std::size_t>(y) * w);
    }
    return cut;
  }();
  return plane;
}

// The largest and the mean byte difference of ours from the exact Gaussian, and the share of
// pixels more than 2 levels off. One pass; the time is that of ours on the smaller plane.
void BM_CascadeError(benchmark::State& state) {
  const Plane& plane = errorPlane();
  const auto sigma = static_cast<double>(state.range(0));
  const std::vector<std::uint8_t> exact = exactGaussian(plane, sigma);
  std::vector<std::uint8_t> ours;
  for (auto _ : state) ours = oursOf(plane, sigma);
  int largest = 0;
  double sum = 0, over2 = 0;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    const int d = std::abs(int{ours[i]} - int{exact[i]});
    largest = std::max(largest, d);
    sum += d;
    over2 += d > 2;
  }
  state.counters["max_diff"] = largest;
  state.counters["mean_diff"] = sum / static_cast<double>(exact.size());
  state.counters["over2_share"] = over2 / static_cast<double>(exact.size());
  state.SetLabel(bench::landscapePhoto() ? "landscape photo" : "photo-like picture (photo absent)");
}
BENCHMARK(BM_CascadeError)
    ->Arg(13)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->ArgName("sigma")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumatel
