// Selections on a 6000 x 4000 canvas: making one from a complex freehand lasso and inverting
// it, on one thread and on all cores (the "threads" counter), beside OpenCV filling the same
// polygon with antialiasing and inverting a mask, given the same thread counts (its fillPoly
// and bitwise_not run on one thread whatever the count).
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchThreads.h"
#include "engine/core/SeededRandom.h"
#include "engine/paint/Selection.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;

// A freehand lasso of 6000 points a few pixels apart: a wandering loop that crosses itself,
// with the tremor of a hand.
const std::vector<PointF>& lassoPoints() {
  static const std::vector<PointF> points = [] {
    std::vector<PointF> out;
    SeededRandom random(42);
    constexpr int count = 6000;
    for (int i = 0; i < count; ++i) {
      const double t = 2 * M_PI * i / count;
      const double r = 1500 + 300 * std::sin(5 * t) + 200 * std::cos(11 * t + 1);
      out.push_back(
          {3000 + 1.4 * r * std::cos(t) + 900 * std::cos(3 * t) + 1.5 * random.signedUnit(),
           2000 + r * std::sin(t) + 500 * std::sin(2 * t) + 1.5 * random.signedUnit()});
    }
    return out;
  }();
  return points;
}

const Path& lasso() {
  static const Path path = [] {
    Path p;
    p.addLines(lassoPoints());
    return p;
  }();
  return path;
}

void setPixels(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

// Times `make` with the parallel loops on one thread (arg 1) or on every core (arg 0).
int threadsOf(const benchmark::State& state) {
  return state.range(0) == 1 ? 1 : static_cast<int>(maximumConcurrency());
}

template <class Make>
void timeSelections(benchmark::State& state, Make make) {
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) {
    SelectionPtr selection = make();
    benchmark::DoNotOptimize(selection.get());
  }
  setPixels(state);
  threads.report(state);
}

void oneThreadAndAll(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1)->Arg(0)->ArgName("single")->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_SelectionMakeLasso(benchmark::State& state) {
  timeSelections(state, [] {
    return Selection::make(lasso(), SelectionOp::replace, nullptr, kWidth, kHeight, true);
  });
}
BENCHMARK(BM_SelectionMakeLasso)->Apply(oneThreadAndAll);

// Adding the lasso to an existing selection also combines the masks and traces the outline of
// the result.
void BM_SelectionMakeLassoAdd(benchmark::State& state) {
  const SelectionPtr existing =
      Selection::make(Path::ellipse(RectF(200, 300, 2500, 1800)), SelectionOp::replace, nullptr,
                      kWidth, kHeight, true);
  timeSelections(state, [&] {
    return Selection::make(lasso(), SelectionOp::add, existing, kWidth, kHeight, true);
  });
}
BENCHMARK(BM_SelectionMakeLassoAdd)->Apply(oneThreadAndAll);

void BM_SelectionInverted(benchmark::State& state) {
  const SelectionPtr selection =
      Selection::make(lasso(), SelectionOp::replace, nullptr, kWidth, kHeight, true);
  timeSelections(state, [&] { return selection->inverted(); });
}
BENCHMARK(BM_SelectionInverted)->Apply(oneThreadAndAll);

// The reference: a fresh zeroed mask and the lasso filled with antialiased edges, at 8 bits of
// sub-pixel precision. (OpenCV fills crossings by the even-odd rule; the work is the same.)
void BM_OpenCVFillPolyAA(benchmark::State& state) {
  constexpr int shift = 8;
  std::vector<std::vector<cv::Point>> polygons(1);
  for (const PointF& p : lassoPoints()) {
    polygons[0].emplace_back(static_cast<int>(std::lround(p.x * (1 << shift))),
                             static_cast<int>(std::lround(p.y * (1 << shift))));
  }
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) {
    cv::Mat mask = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
    cv::fillPoly(mask, polygons, cv::Scalar(255), cv::LINE_AA, shift);
    benchmark::DoNotOptimize(mask.data);
  }
  setPixels(state);
  threads.report(state);
}
BENCHMARK(BM_OpenCVFillPolyAA)->Apply(oneThreadAndAll);

// The reference for inversion: every byte of a mask inverted into a new one.
void BM_OpenCVBitwiseNot(benchmark::State& state) {
  cv::Mat mask = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
  cv::ellipse(mask, cv::Point(3000, 2000), cv::Size(2000, 1500), 0, 0, 360, cv::Scalar(255), -1);
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) {
    cv::Mat inverse;
    cv::bitwise_not(mask, inverse);
    benchmark::DoNotOptimize(inverse.data);
  }
  setPixels(state);
  threads.report(state);
}
BENCHMARK(BM_OpenCVBitwiseNot)->Apply(oneThreadAndAll);

}  // namespace
}  // namespace lumatel
