// Face detection and skin smoothing on a 20-megapixel portrait (the test portrait enlarged
// eight times), with OpenCV's bilateral filter of the same picture as the reference for
// smoothing: the edge-preserving smoothing filter one would reach for instead.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

#include "bench/BenchThreads.h"
#include "engine/core/RGBABuffer.h"
#include "engine/tools/FaceTools.h"
#include "platform/imageio/PictureDecoder.h"

namespace lumatel {
namespace {

constexpr double kScale = 8;

// Decoded once; nothing when the shared test data is not beside the project.
const std::optional<RGBABuffer>& portrait() {
  static const std::optional<RGBABuffer> picture = []() -> std::optional<RGBABuffer> {
    std::ifstream file(LUMATEL_SOURCE_DIR "/../shared/testdata/photos/grace_hopper.jpg",
                       std::ios::binary);
    if (!file) return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::optional<RGBABuffer> photo;
    const auto result = imageio::decodePicture(bytes, 20000, [&](int w, int h) {
      photo.emplace(w, h);
      return photo->data();
    });
    if (result.status != imageio::DecodeStatus::decoded) return std::nullopt;
    RGBABuffer large(std::lround(photo->width() * kScale), std::lround(photo->height() * kScale));
    const std::optional<Image> image = photo->makeCGImage();
    auto context = large.makeContext();
    if (!image || !context) return std::nullopt;
    context->drawImage(*image, RectF(0, 0, large.width(), large.height()));
    return large;
  }();
  return picture;
}

using bench::Threads;

bool havePortrait(benchmark::State& state) {
  if (portrait()) return true;
  state.SkipWithError("photos/grace_hopper.jpg of the shared test data is absent");
  return false;
}

void BM_Faces(benchmark::State& state) {
  if (!havePortrait(state)) return;
  Threads threads(static_cast<int>(state.range(0)));
  benchmark::DoNotOptimize(FaceTools::faces(*portrait()));  // loads the cascades and the model
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<FaceInfo> faces = FaceTools::faces(*portrait());
    found = faces.size();
    benchmark::DoNotOptimize(faces.data());
  }
  state.counters["faces"] = static_cast<double>(found);
}

void BM_SmoothSkin(benchmark::State& state) {
  if (!havePortrait(state)) return;
  Threads threads(static_cast<int>(state.range(0)));
  const std::vector<FaceInfo> faces = FaceTools::faces(*portrait());
  if (faces.empty()) {
    state.SkipWithError("no face found in the portrait");
    return;
  }
  for (auto _ : state) {
    RGBABuffer smoothed = FaceTools::smoothSkin(*portrait(), faces, 70);
    benchmark::DoNotOptimize(smoothed.data());
  }
}

// cv::bilateralFilter takes three channels: the colour is taken out of the RGBA picture once,
// outside the timing, and the filter writes into a buffer made before the loop.
void BM_OpenCvBilateral(benchmark::State& state) {
  if (!havePortrait(state)) return;
  Threads threads(static_cast<int>(state.range(0)));
  const RGBABuffer& picture = *portrait();
  const cv::Mat rgba(picture.height(), picture.width(), CV_8UC4,
                     const_cast<std::uint8_t*>(picture.data()));
  cv::Mat rgb, filtered(picture.height(), picture.width(), CV_8UC3);
  cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
  for (auto _ : state) {
    cv::bilateralFilter(rgb, filtered, 9, 30, 7);
    benchmark::DoNotOptimize(filtered.data);
  }
}

BENCHMARK(BM_Faces)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothSkin)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvBilateral)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
