// Select subject, quick select and select sky on large photos. Subject and quick select run
// on the test portrait enlarged eight times (4096 x 4800, 19.7 Mpx), beside cv::grabCut alone
// on the working copy (the call that the segmenter makes, five iterations, the rectangle
// start): the rest is face detection, the reductions and the full-size masks. Quick select
// brushes 40 points over the backdrop, so every point grows. Sky runs on the test landscape at
// its own 8 Mpx and enlarged to 24 Mpx, beside one cv::morphologyEx closing of a mask of the
// same size with an ellipse of radius 2s (s the sky grid's step): the closing alone, where sky
// selection closes and then blurs. OpenCV and our loops run on the same four threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchThreads.h"
#include "engine/core/RGBABuffer.h"
#include "engine/tools/SmartSelection.h"
#include "platform/imageio/PictureDecoder.h"

namespace lumatel {
namespace {

constexpr int kThreads = 4;
constexpr const char* kPortrait = "grace_hopper.jpg";
constexpr const char* kLandscape = "picosdeeuropa_by_Aitzol_Berasategi.jpg";

// A test photo scaled by `scale`, decoded once; nothing when the shared data is not beside the
// project.
const std::optional<RGBABuffer>& photo(const std::string& name, double scale) {
  static std::map<std::pair<std::string, double>, std::optional<RGBABuffer>> loaded;
  const auto key = std::make_pair(name, scale);
  if (const auto found = loaded.find(key); found != loaded.end()) return found->second;
  std::optional<RGBABuffer>& slot = loaded[key];
  std::ifstream file(LUMATEL_SOURCE_DIR "/../shared/testdata/photos/" + name, std::ios::binary);
  if (!file) return slot;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  std::optional<RGBABuffer> decoded;
  const auto result = imageio::decodePicture(bytes, 20000, [&](int w, int h) {
    decoded.emplace(w, h);
    return decoded->data();
  });
  if (result.status != imageio::DecodeStatus::decoded) return slot;
  if (scale == 1) {
    slot = std::move(decoded);
    return slot;
  }
  RGBABuffer large(std::lround(decoded->width() * scale), std::lround(decoded->height() * scale));
  const std::optional<Image> image = decoded->makeCGImage();
  auto context = large.makeContext();
  if (!image || !context) return slot;
  context->drawImage(*image, RectF(0, 0, large.width(), large.height()));
  context.reset();
  slot = std::move(large);
  return slot;
}

using bench::Threads;

const RGBABuffer* need(benchmark::State& state, const char* name, double scale) {
  const std::optional<RGBABuffer>& picture = photo(name, scale);
  if (!picture) state.SkipWithError((std::string("photos/") + name + " is absent").c_str());
  return picture ? &*picture : nullptr;
}

void BM_SubjectMask(benchmark::State& state) {
  const RGBABuffer* portrait = need(state, kPortrait, 8);
  if (!portrait) return;
  Threads threads(kThreads);
  benchmark::DoNotOptimize(SelectionTools::subjectMask(*portrait));  // loads the face models
  for (auto _ : state) {
    SelectionMask mask = SelectionTools::subjectMask(*portrait);
    benchmark::DoNotOptimize(mask.data());
  }
}

// A drag of 40 points down the backdrop right of the head, radius 40.
void BM_QuickSelect40BackgroundSeeds(benchmark::State& state) {
  const RGBABuffer* portrait = need(state, kPortrait, 8);
  if (!portrait) return;
  Threads threads(kThreads);
  const double w = portrait->width(), h = portrait->height();
  std::vector<PointF> points;
  for (int i = 0; i < 40; ++i) points.push_back({w * (0.78 + 0.004 * i), h * (0.04 + 0.006 * i)});
  benchmark::DoNotOptimize(SelectionTools::quickSelect(*portrait, points, 40));
  for (auto _ : state) {
    SelectionMask mask = SelectionTools::quickSelect(*portrait, points, 40);
    benchmark::DoNotOptimize(mask.data());
  }
}

// The working copy as the segmenter makes it (at most 320 pixels long), here by OpenCV's
// area resampling outside the timing, and grabCut from the rectangle inset 5 %.
void BM_OpenCvGrabCutOnTheWorkingCopy(benchmark::State& state) {
  const RGBABuffer* portrait = need(state, kPortrait, 8);
  if (!portrait) return;
  Threads threads(kThreads);
  const cv::Mat rgba(portrait->height(), portrait->width(), CV_8UC4,
                     const_cast<std::uint8_t*>(portrait->data()));
  const int factor = (std::max(portrait->width(), portrait->height()) + 319) / 320;
  cv::Mat small, rgb;
  cv::resize(rgba, small, cv::Size(portrait->width() / factor, portrait->height() / factor), 0, 0,
             cv::INTER_AREA);
  cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
  const int x = std::lround(0.05 * rgb.cols), y = std::lround(0.05 * rgb.rows);
  const cv::Rect inside(x, y, rgb.cols - 2 * x, rgb.rows - y);
  for (auto _ : state) {
    cv::Mat labels, background, foreground;
    cv::grabCut(rgb, labels, inside, background, foreground, 5, cv::GC_INIT_WITH_RECT);
    benchmark::DoNotOptimize(labels.data);
  }
}

// Scale 1 is the landscape's own 3264 x 2448 (8 Mpx); 1.73 makes it 5647 x 4235 (24 Mpx).
double landscapeScale(const benchmark::State& state) { return state.range(0) == 8 ? 1 : 1.73; }

void BM_SkyMask(benchmark::State& state) {
  const RGBABuffer* landscape = need(state, kLandscape, landscapeScale(state));
  if (!landscape) return;
  Threads threads(kThreads);
  for (auto _ : state) {
    SelectionMask mask = SelectionTools::skyMask(*landscape);
    benchmark::DoNotOptimize(mask.data());
  }
}

// The sky mask of the same picture closed by an ellipse of radius 2s, into a fresh mask as
// sky selection makes one.
void BM_OpenCvClosingOfTheSkyMask(benchmark::State& state) {
  const RGBABuffer* landscape = need(state, kLandscape, landscapeScale(state));
  if (!landscape) return;
  Threads threads(kThreads);
  SelectionMask sky = SelectionTools::skyMask(*landscape);
  const cv::Mat mask(landscape->height(), landscape->width(), CV_8UC1, sky.data());
  const int step = std::max(std::max(landscape->width(), landscape->height()) / 512, 1);
  const cv::Mat ellipse =
      cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(4 * step + 1, 4 * step + 1));
  for (auto _ : state) {
    cv::Mat closed;
    cv::morphologyEx(mask, closed, cv::MORPH_CLOSE, ellipse, cv::Point(-1, -1), 1,
                     cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(closed.data);
  }
  state.counters["radius"] = 2 * step;
}

BENCHMARK(BM_SubjectMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickSelect40BackgroundSeeds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvGrabCutOnTheWorkingCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyMask)
    ->Arg(8)
    ->Arg(24)
    ->ArgName("Mpx")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenCvClosingOfTheSkyMask)
    ->Arg(8)
    ->Arg(24)
    ->ArgName("Mpx")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumatel
