// The selection tools on a 6000 x 4000 canvas: the magic wand, contiguous and global, on a flat
// picture with obstacles (a region of about 16 Mpx) and on a photo-like picture at tolerance 32,
// beside OpenCV's 4-connected floodFill of the same opaque picture as three channels with the
// same tolerance (another algorithm, single-threaded, so the wand is timed on one thread too;
// its mask is checked against the wand's before timing); and feather 50, grow and shrink 200,
// border 50 and smooth 10 of a soft 24 Mpx mask beside one cv::dilate with a 401 x 401 ellipse
// (OpenCV's own disc morphology) on the same number of threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/tools/SelectionTools.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;
constexpr int kSeedX = 3000, kSeedY = 2000;
constexpr int kFlatTolerance = 8;
constexpr int kPhotoTolerance = 32;

// A flat grey-blue floor with discs of radius 50 every 150 pixels in another colour: about
// two thirds of the canvas is one region winding between them.
RGBABuffer flatWithObstacles() {
  RGBABuffer picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.row(y);
    const int dy = y % 150 - 75;
    for (int x = 0; x < kWidth; ++x) {
      const int dx = x % 150 - 75;
      const bool obstacle = dx * dx + dy * dy <= 50 * 50;
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(obstacle ? 200 : 90),
                                     static_cast<std::uint8_t>(obstacle ? 60 : 140), 180, 255};
      std::memcpy(row + x * 4, pixel, 4);
    }
  }
  return picture;
}

struct WandPicture {
  RGBABuffer picture;
  int tolerance;
  cv::Mat rgb;  // the same picture for OpenCV, whose fill takes three channels
  std::optional<std::string> mismatch;
  double regionMpx = 0;

  WandPicture(RGBABuffer p, int t) : picture(std::move(p)), tolerance(t) {
    const cv::Mat rgba(kHeight, kWidth, CV_8UC4, picture.data());
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    // The reference must select exactly the wand's region.
    const SelectionMask wand =
        *SelectionTools::magicWand(picture, kSeedX, kSeedY, tolerance, true, false);
    const cv::Mat filled = openCVFill();
    const cv::Mat interior = filled(cv::Rect(1, 1, kWidth, kHeight));
    const cv::Mat ours(kHeight, kWidth, CV_8UC1, const_cast<std::uint8_t*>(wand.data()));
    const auto differing = static_cast<std::size_t>(cv::countNonZero(interior != ours));
    if (differing != 0) {
      mismatch = "cv::floodFill and the wand differ in " + std::to_string(differing) + " pixels";
    }
    regionMpx = static_cast<double>(std::count(wand.begin(), wand.end(), 255)) / 1e6;
  }

  cv::Mat openCVFill() const {
    const cv::Scalar range(tolerance, tolerance, tolerance);
    const int flags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8);
    cv::Mat mask = cv::Mat::zeros(kHeight + 2, kWidth + 2, CV_8UC1);
    cv::Mat image = rgb;  // untouched with FLOODFILL_MASK_ONLY
    cv::floodFill(image, mask, cv::Point(kSeedX, kSeedY), cv::Scalar(), nullptr, range, range,
                  flags);
    return mask;
  }
};

WandPicture& flatPicture() {
  static WandPicture shared(flatWithObstacles(), kFlatTolerance);
  return shared;
}

WandPicture& photoPicture() {
  static WandPicture shared(bench::photoLikePicture(), kPhotoTolerance);
  return shared;
}

WandPicture& wandPicture(const benchmark::State& state) {
  return state.range(0) == 0 ? flatPicture() : photoPicture();
}

std::size_t threadsOf(const benchmark::State& state) {
  return state.range(1) == 1 ? 1 : maximumConcurrency();
}

void wandBenchmark(benchmark::State& state, bool contiguous) {
  WandPicture& input = wandPicture(state);
  if (input.mismatch) {
    state.SkipWithError(input.mismatch->c_str());
    return;
  }
  ConcurrencyLimit limit(threadsOf(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    std::optional<SelectionMask> mask = SelectionTools::magicWand(
        input.picture, kSeedX, kSeedY, input.tolerance, contiguous, false);
    benchmark::DoNotOptimize(mask->data());
  }
  busy.set(state);
  state.counters["regionMpx"] = input.regionMpx;
}

// Picture 0 is the flat one, 1 the photo; threads 1 or every core (0).
void wandArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"photo", "single"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_MagicWandContiguous(benchmark::State& state) { wandBenchmark(state, true); }
BENCHMARK(BM_MagicWandContiguous)->Args({0, 1})->Args({1, 1})->Apply(wandArguments);

void BM_MagicWandGlobal(benchmark::State& state) { wandBenchmark(state, false); }
BENCHMARK(BM_MagicWandGlobal)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Apply(wandArguments);

// Reference: the same seed and tolerance, a fresh zeroed mask each time as the wand makes.
void BM_OpenCVFloodFill(benchmark::State& state) {
  const WandPicture& input = wandPicture(state);
  const bench::BusyThreads busy;
  for (auto _ : state) {
    cv::Mat mask = input.openCVFill();
    benchmark::DoNotOptimize(mask.data);
  }
  busy.set(state);
}
BENCHMARK(BM_OpenCVFloodFill)->Args({0, 1})->Args({1, 1})->Apply(wandArguments);

// A soft mask of the whole canvas: overlapping discs with edges 16 pixels wide.
const SelectionMask& softMask() {
  static const SelectionMask shared = [] {
    SelectionMask mask(static_cast<std::size_t>(kWidth) * kHeight, 0);
    struct Disc {
      double x, y, r;
    };
    const Disc discs[] = {{1500, 1200, 900},
                          {3200, 2200, 1300},
                          {4800, 1000, 700},
                          {5200, 3300, 600},
                          {900, 3200, 500}};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        double v = 0;
        for (const Disc& d : discs) {
          const double inside = d.r - std::hypot(x + 0.5 - d.x, y + 0.5 - d.y);
          v = std::max(v, std::clamp(inside / 16 + 0.5, 0.0, 1.0));
        }
        mask[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(v * 255 + 0.5);
      }
    }
    return mask;
  }();
  return shared;
}

template <class Refine>
void refineBenchmark(benchmark::State& state, Refine refine) {
  const SelectionMask& mask = softMask();
  ConcurrencyLimit limit(state.range(0) == 1 ? 1 : maximumConcurrency());
  const bench::BusyThreads busy;
  for (auto _ : state) {
    SelectionMask out = refine(mask);
    benchmark::DoNotOptimize(out.data());
  }
  busy.set(state);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

// On one thread (1) or every core (0).
void refineArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1)->Arg(0)->ArgName("single")->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Feather50(benchmark::State& state) {
  refineBenchmark(state, [](const SelectionMask& m) {
    return SelectionTools::feather(m, kWidth, kHeight, 50);
  });
}
BENCHMARK(BM_Feather50)->Apply(refineArguments);

void BM_Grow200(benchmark::State& state) {
  refineBenchmark(
      state, [](const SelectionMask& m) { return SelectionTools::grow(m, kWidth, kHeight, 200); });
}
BENCHMARK(BM_Grow200)->Apply(refineArguments);

void BM_Shrink200(benchmark::State& state) {
  refineBenchmark(
      state, [](const SelectionMask& m) { return SelectionTools::grow(m, kWidth, kHeight, -200); });
}
BENCHMARK(BM_Shrink200)->Apply(refineArguments);

void BM_Border50(benchmark::State& state) {
  refineBenchmark(
      state, [](const SelectionMask& m) { return SelectionTools::border(m, kWidth, kHeight, 50); });
}
BENCHMARK(BM_Border50)->Apply(refineArguments);

void BM_Smooth10(benchmark::State& state) {
  refineBenchmark(
      state, [](const SelectionMask& m) { return SelectionTools::smooth(m, kWidth, kHeight, 10); });
}
BENCHMARK(BM_Smooth10)->Apply(refineArguments);

// Reference: OpenCV's dilation by the disc of radius 200 (as grow 200), replicated edges,
// allowed every core (its dilation by a kernel of this shape runs on one thread all the same).
// One iteration a repetition: it takes tens of seconds.
void BM_OpenCVDilateEllipse401(benchmark::State& state) {
  const int previous = cv::getNumThreads();
  cv::setNumThreads(static_cast<int>(maximumConcurrency()));
  const cv::Mat source(kHeight, kWidth, CV_8UC1, const_cast<std::uint8_t*>(softMask().data()));
  const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(401, 401));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    cv::Mat out;
    cv::dilate(source, out, disc, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(out.data);
  }
  busy.set(state);
  cv::setNumThreads(previous);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_OpenCVDilateEllipse401)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
