// Retouch strokes on a 6000 x 4000 photo-like picture.
//
// Blur and sharpen at sizes 50 and 300 (sigma 6 and 36 for blur, 2 and 12 for sharpen): the
// stroke's start with its first dab, then 500 more dabs along rows of the picture, beside
// cv::GaussianBlur of the whole picture at the same sigma with replicated edges (what a blurred
// copy of the whole canvas costs, the very call our blur makes up to sigma 12), and beside our
// own blur of the whole canvas, which the stroke no longer makes: it blurs only the tiles its
// dabs reach, with the same bytes. Four threads for all of them.
//
// Heal: end() of a 1000-pixel stroke at size 40 and of a 3000-pixel stroke at size 300 (the
// correction relaxes the difference field on one thread), beside cv::seamlessClone of the same
// patch from the same source place on one thread (another algorithm: a Poisson solve by sine
// transforms over the patch's rectangle).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <optional>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/LumatelCI.h"
#include "engine/core/TileSet.h"
#include "engine/tools/RetouchStroke.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;
constexpr int kThreads = 4;

const RGBABuffer& photo() {
  static const RGBABuffer shared = bench::photoLikePicture();
  return shared;
}

const TileSet& photoTiles() {
  static const TileSet shared = [] {
    TileSet tiles = TileSet::from(photo());
    tiles.freeze();
    return tiles;
  }();
  return shared;
}

RetouchKind kindOf(const benchmark::State& state) {
  return state.range(0) == 0 ? RetouchKind::blur : RetouchKind::sharpen;
}

RetouchSettings filterSettings(const benchmark::State& state) {
  RetouchSettings settings = RetouchSettings::starting(kindOf(state));
  settings.size = static_cast<double>(state.range(1));
  return settings;
}

double sigmaOf(const benchmark::State& state) {
  const double factor = kindOf(state) == RetouchKind::blur ? 0.12 : 0.04;
  return std::max(static_cast<double>(state.range(1)) * factor, 1.0);
}

// Dab centres one spacing apart along rows one brush size apart, left to right and back,
// starting at the picture's top left: each add() places one dab on fresh pixels.
std::vector<PointF> serpentine(double size, int count) {
  const double step = size * 0.15, margin = size;
  std::vector<PointF> points;
  double x = margin, y = margin, direction = 1;
  for (int i = 0; i < count; ++i) {
    points.push_back({x, y});
    x += direction * step;
    if (x > kWidth - margin || x < margin) {
      direction = -direction;
      x += direction * step;
      y += size;
    }
  }
  return points;
}

void filterArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"sharpen", "size"})
      ->Args({0, 50})
      ->Args({0, 300})
      ->Args({1, 50})
      ->Args({1, 300})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// The stroke's start and its first dab: what the user waits for before the brush shows.
void BM_RetouchFirstDab(benchmark::State& state) {
  const TileSet& tiles = photoTiles();
  const RetouchSettings settings = filterSettings(state);
  const PointF first = serpentine(settings.size, 1).front();
  ConcurrencyLimit limit(kThreads);
  for (auto _ : state) {
    RetouchStroke stroke(tiles, settings, nullptr, std::nullopt, {});
    stroke.add(first);
    benchmark::DoNotOptimize(stroke.result().tiles().data());
  }
  state.counters["sigma"] = sigmaOf(state);
}
BENCHMARK(BM_RetouchFirstDab)->Apply(filterArguments);

// 500 dabs after the first, the blurred tiles they reach made on the way.
void BM_Retouch500Dabs(benchmark::State& state) {
  const TileSet& tiles = photoTiles();
  const RetouchSettings settings = filterSettings(state);
  const std::vector<PointF> points = serpentine(settings.size, 501);
  ConcurrencyLimit limit(kThreads);
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<RetouchStroke> stroke;
    stroke.emplace(tiles, settings, nullptr, std::nullopt, RetouchOffset{});
    stroke->add(points.front());
    state.ResumeTiming();
    for (std::size_t i = 1; i < points.size(); ++i) stroke->add(points[i]);
    benchmark::DoNotOptimize(stroke->result().tiles().data());
    state.PauseTiming();
    stroke.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 500);
}
BENCHMARK(BM_Retouch500Dabs)->Apply(filterArguments);

// Reference: OpenCV's Gaussian of the whole picture at the same sigma, replicated edges.
void BM_OpenCVGaussianWholePicture(benchmark::State& state) {
  const double sigma = sigmaOf(state);
  const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<std::uint8_t*>(photo().data()));
  cv::Mat out(kHeight, kWidth, CV_8UC4);
  const int side = 2 * ((cvRound(sigma * 6 + 1) | 1) / 2) + 1;
  const int previous = cv::getNumThreads();
  cv::setNumThreads(kThreads);
  for (auto _ : state) {
    cv::GaussianBlur(in, out, cv::Size(side, side), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(out.data);
  }
  cv::setNumThreads(previous);
  state.counters["sigma"] = sigma;
}
BENCHMARK(BM_OpenCVGaussianWholePicture)->Apply(filterArguments);

// For comparison: the blurred copy of the whole canvas made once at the start of the stroke.
void BM_WholeCanvasBlurredCopy(benchmark::State& state) {
  const double sigma = sigmaOf(state);
  ConcurrencyLimit limit(kThreads);
  for (auto _ : state) {
    const RGBABuffer buffer = photoTiles().toBuffer();
    const FxImage image = LumatelCI::image(buffer);
    const RGBABuffer blurred = LumatelCI::render(
        gaussianBlur(image.clampedToExtent(), sigma).cropped(image.extent()), kWidth, kHeight);
    benchmark::DoNotOptimize(blurred.data());
  }
  state.counters["sigma"] = sigma;
}
BENCHMARK(BM_WholeCanvasBlurredCopy)->Apply(filterArguments);

// ---- Heal ----

// A straight stroke across the middle of the picture, healed from the same stroke shifted up by
// three brush sizes.
struct HealCase {
  double size;
  double length;
  PointF from() const { return {kWidth / 2.0 - length / 2, kHeight / 2.0}; }
  PointF to() const { return {kWidth / 2.0 + length / 2, kHeight / 2.0}; }
  RetouchOffset offset() const { return {0, -static_cast<std::int64_t>(3 * size)}; }
};

HealCase healCase(const benchmark::State& state) {
  return state.range(0) == 0 ? HealCase{40, 1000} : HealCase{300, 3000};
}

void healArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_HealEnd(benchmark::State& state) {
  const HealCase c = healCase(state);
  RetouchSettings settings = RetouchSettings::starting(RetouchKind::heal);
  settings.size = c.size;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<RetouchStroke> stroke;
    stroke.emplace(photoTiles(), settings, nullptr, std::nullopt, c.offset());
    stroke->add(c.from());
    stroke->add(c.to());
    state.ResumeTiming();
    benchmark::DoNotOptimize(stroke->end());
    state.PauseTiming();
    stroke.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HealEnd)->Apply(healArguments);

// Reference: the same patch (the pixels within the brush radius of the stroke) cloned
// seamlessly from the same source place.
void BM_OpenCVSeamlessClone(benchmark::State& state) {
  const HealCase c = healCase(state);
  static const cv::Mat picture = [] {
    cv::Mat bgr;
    const cv::Mat rgba(kHeight, kWidth, CV_8UC4, const_cast<std::uint8_t*>(photo().data()));
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
  }();
  // The patch in source coordinates: the stroke's capsule moved by the offset.
  cv::Mat mask = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
  const RetouchOffset o = c.offset();
  const cv::Point a(static_cast<int>(c.from().x + o.dx), static_cast<int>(c.from().y + o.dy));
  const cv::Point b(static_cast<int>(c.to().x + o.dx), static_cast<int>(c.to().y + o.dy));
  cv::line(mask, a, b, cv::Scalar(255), static_cast<int>(c.size));
  const cv::Point centre((a.x + b.x) / 2 - static_cast<int>(o.dx),
                         (a.y + b.y) / 2 - static_cast<int>(o.dy));
  const int previous = cv::getNumThreads();
  cv::setNumThreads(1);
  for (auto _ : state) {
    cv::Mat out;
    cv::seamlessClone(picture, picture, mask, centre, out, cv::NORMAL_CLONE);
    benchmark::DoNotOptimize(out.data);
  }
  cv::setNumThreads(previous);
}
BENCHMARK(BM_OpenCVSeamlessClone)->Apply(healArguments);

}  // namespace
}  // namespace lumatel
