// Adjustment programs over a 6000 x 4000 picture, one benchmark per kind, on one thread and on
// all cores, over the opaque photo-like picture and over a translucent one (alpha 96...223,
// varying from pixel to pixel). The table kinds are paired with cv::LUT over the same bytes
// (OpenCV on the same number of threads), the per-pixel kinds with the levels program on the
// same picture, each reference timed right after every pass of ours; "x_LUT_time" or
// "x_levels_time" is the ratio of the times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/AdjustmentProgram.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

const RGBABuffer& picture() {
  static const RGBABuffer buffer = bench::photoLikePicture();
  return buffer;
}

// The photo-like picture premultiplied by a varying alpha, so that no pixel is opaque.
const RGBABuffer& translucentPicture() {
  static const RGBABuffer buffer = bench::semiTransparentLayer(picture(), 1).toBuffer();
  return buffer;
}

// Arg 1: 1 for the translucent picture, 0 for the opaque one.
const RGBABuffer& sourceFor(const benchmark::State& state) {
  return state.range(1) == 1 ? translucentPicture() : picture();
}

// Written once up front, so no benchmark pays for the first touch of its pages.
RGBABuffer& destination() {
  static RGBABuffer buffer = [] {
    RGBABuffer made(picture().width(), picture().height());
    std::memset(made.data(), 0, made.byteCount());
    return made;
  }();
  return buffer;
}

void setRates(benchmark::State& state) {
  const double pixels = static_cast<double>(picture().width()) * picture().height();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(picture().byteCount()));
  state.counters["Mpx/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
}

// A typical setting of each kind, so that none runs as an identity.
AdjustmentSpec workingSpec(AdjustmentType type) {
  AdjustmentSpec spec(type);
  switch (type) {
    case AdjustmentType::levels:
      spec.levels[0] = {0.05, 0.9, 1.3, 0.02, 0.97};
      break;
    case AdjustmentType::curves:
      spec.curves[0] = {{0, 0}, {0.25, 0.2}, {0.75, 0.82}, {1, 1}};
      break;
    case AdjustmentType::hueSaturation:
      spec.hue = -20;
      spec.saturation = 25;
      break;
    case AdjustmentType::colorBalance:
      spec.balance[1] = {10, 0, -15};
      break;
    case AdjustmentType::vibrance:
      spec.vibrance = 40;
      break;
    case AdjustmentType::blackWhite:
      spec.bwTint = true;
      break;
    case AdjustmentType::gradientMap:
      spec.stops = {{0, RGBA(0.1, 0, 0.3, 1)}, {0.6, RGBA(1, 0.4, 0, 1)}, {1, RGBA::white}};
      break;
    case AdjustmentType::posterize:
      spec.posterizeLevels = 6;
      break;
    case AdjustmentType::brightnessContrast:
      spec.brightness = 15;
      spec.contrast = 25;
      break;
    case AdjustmentType::exposure:
      spec.exposure = 0.5;
      break;
    default:
      break;
  }
  return spec;
}

// Arg 1 runs on one thread, arg 0 on all cores.
std::size_t threadsFor(const benchmark::State& state) {
  return state.range(0) == 1 ? 1 : maximumConcurrency();
}

// cv::LUT of one 256-entry byte table over every byte of the picture: the bytes the programs
// read, written into the same destination, on the given number of OpenCV threads.
class OpenCVLUT {
 public:
  explicit OpenCVLUT(std::size_t threads)
      : previousThreads_(cv::getNumThreads()),
        source_(picture().height(), picture().width(), CV_8UC4,
                const_cast<std::uint8_t*>(picture().data())),
        target_(picture().height(), picture().width(), CV_8UC4, destination().data()),
        lut_(1, 256, CV_8U) {
    cv::setNumThreads(static_cast<int>(threads));
    for (int i = 0; i < 256; ++i) lut_.at<std::uint8_t>(i) = static_cast<std::uint8_t>(255 - i);
  }
  ~OpenCVLUT() { cv::setNumThreads(previousThreads_); }

  void run() { cv::LUT(source_, lut_, target_); }

 private:
  int previousThreads_;
  cv::Mat source_;
  cv::Mat target_;
  cv::Mat lut_;
};

// Every pass of a kind is followed by its reference's pass on the same picture, so that both
// meet the same load on a shared machine: cv::LUT for the table kinds, the levels program for
// the per-pixel kinds. The benchmark's time is the program's alone.
void BM_Adjust(benchmark::State& state, AdjustmentType type) {
  const AdjustmentProgram program(workingSpec(type));
  const AdjustmentProgram levels(workingSpec(AdjustmentType::levels));
  const RGBABuffer& source = sourceFor(state);
  RGBABuffer& target = destination();
  const std::size_t threads = threadsFor(state);
  ConcurrencyLimit limit(threads);
  OpenCVLUT lut(threads);
  const std::string reference = program.perChannel() ? "LUT" : "levels";
  bench::timePaired(
      state, reference, [&] { program.apply(source, target); },
      [&] {
        if (program.perChannel()) {
          lut.run();
        } else {
          levels.apply(source, target);
        }
      });
  setRates(state);
}

void BM_OpenCVLUT(benchmark::State& state) {
  OpenCVLUT reference(threadsFor(state));
  const bench::BusyThreads busy;
  for (auto _ : state) {
    reference.run();
    benchmark::ClobberMemory();
  }
  busy.set(state);
  setRates(state);
}
BENCHMARK(BM_OpenCVLUT)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("single")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const bool registered = [] {
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    const std::string name = "BM_Adjust/" + std::string(rawValue(type));
    benchmark::RegisterBenchmark(name.c_str(), BM_Adjust, type)
        ->ArgsProduct({{1, 0}, {0, 1}})
        ->ArgNames({"single", "translucent"})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
}  // namespace lumatel
