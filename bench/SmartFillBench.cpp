// Smart Fill beside OpenCV's Telea inpainting on the same pictures and holes: time, the peak
// memory each call adds to the process, and the mean error inside the hole against the
// pixels that were removed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/SeededRandom.h"
#include "engine/tools/SmartFill.h"

namespace lumatel {
namespace {

using Mask = std::vector<std::uint8_t>;
using bench::peakMegabytes;

// Bricks with mortar joints, a diagonal weave on each brick and fine noise: structure that a
// hole cuts through and that smooth diffusion cannot continue.
RGBABuffer structuredPicture(int width, int height) {
  RGBABuffer buffer(width, height);
  SeededRandom random(3);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = buffer.row(y);
    // A course is 24 rows high; its parity shifts every other course by half a 64-pixel brick, so
    // vertical joints are staggered.
    const int course = y / 24;
    for (int x = 0; x < width; ++x) {
      const int shifted = x + (course % 2) * 32;
      const bool mortar = y % 24 < 3 || shifted % 64 < 3;
      // Constant across one brick, so the remainders below tint it evenly. In course 1 at x = 40,
      // shifted is 72 and brick is 131 + 71 = 202: red starts at 150 + 2, green at 70 + 2.
      const int brick = course * 131 + shifted / 64 * 71;
      const int weave = ((x + y) / 6 % 2) * 18;
      // The low four bits give -8 to 7. One draw serves all three channels, so noise changes
      // brightness rather than tint, and the fixed seed repeats it in every run.
      const int noise = static_cast<int>(random.next() & 15) - 8;
      const int base[3] = {mortar ? 200 : 150 + brick % 40 + weave, mortar ? 195 : 70 + brick % 25,
                           mortar ? 185 : 50 + weave};
      for (int c = 0; c < 3; ++c) {
        row[x * 4 + c] = static_cast<std::uint8_t>(std::clamp(base[c] + noise, 0, 255));
      }
      row[x * 4 + 3] = 255;
    }
  }
  return buffer;
}

// The radius comes from area = πr²: 1 % of 2000 x 2000 is 40000 pixels, so r is about 112.8.
// Pixels are tested at their centres, so the marked count only approximates the area.
Mask discMask(int width, int height, double area) {
  const double r = std::sqrt(area / M_PI), cx = width * 0.5, cy = height * 0.5;
  Mask mask(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) {
        mask[static_cast<std::size_t>(y) * width + x] = 255;
      }
    }
  }
  return mask;
}

// The side must fit within both dimensions: the rows are filled without clipping.
Mask squareMask(int width, int height, int side) {
  Mask mask(static_cast<std::size_t>(width) * height, 0);
  const int x0 = width / 2 - side / 2, y0 = height / 2 - side / 2;
  for (int y = y0; y < y0 + side; ++y) {
    std::memset(mask.data() + static_cast<std::size_t>(y) * width + x0, 255, side);
  }
  return mask;
}

// A scratch 5 pixels wide from corner to corner: few hole pixels, the whole picture around
// them.
Mask scratchMask(int width, int height) {
  Mask mask(static_cast<std::size_t>(width) * height, 0);
  for (int x = 0; x < width; ++x) {
    // Maps the first column to row 0 and the last to row height - 1; the width must exceed 1. The
    // 64-bit product keeps large pictures from overflowing.
    const int yc = static_cast<int>(static_cast<std::int64_t>(x) * (height - 1) / (width - 1));
    // Clipping matters at the corners: column 0 marks rows 0 to 2 only.
    for (int y = std::max(0, yc - 2); y <= std::min(height - 1, yc + 2); ++y) {
      mask[static_cast<std::size_t>(y) * width + x] = 255;
    }
  }
  return mask;
}

// The mask holds one byte per pixel, row by row without padding, 255 in the hole and 0 elsewhere.
struct Scene {
  RGBABuffer truth;
  Mask mask;
  RGBABuffer input;  // the truth with the hole blacked out
  std::int64_t holePixels = 0;
};

enum class Kind { photo, structured };
enum class Hole { percent1, percent5, percent10, square300, scratch };

// Builds each scene on first use and keeps it until exit, so both benchmarks of a pair get
// identical pixels. The map owns scenes by pointer and never erases them, so returned references
// stay valid.
const Scene& scene(Kind kind, Hole hole) {
  static std::map<std::pair<Kind, Hole>, std::unique_ptr<Scene>> scenes;
  std::unique_ptr<Scene>& entry = scenes[{kind, hole}];
  if (entry) return *entry;
  const bool large = hole == Hole::square300 || hole == Hole::scratch;
  const int width = large ? bench::kPhotoWidth : 2000, height = large ? bench::kPhotoHeight : 2000;
  RGBABuffer truth = kind == Kind::photo ? bench::photoLikePicture(width, height)
                                         : structuredPicture(width, height);
  const double area = static_cast<double>(width) * height;
  Mask mask = hole == Hole::percent1    ? discMask(width, height, 0.01 * area)
              : hole == Hole::percent5  ? discMask(width, height, 0.05 * area)
              : hole == Hole::percent10 ? discMask(width, height, 0.10 * area)
              : hole == Hole::square300 ? squareMask(width, height, 300)
                                        : scratchMask(width, height);
  RGBABuffer input = truth.copy();
  std::int64_t holePixels = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // From 128 up counts as hole, the same split as in holeError and the OpenCV threshold.
      if (mask[static_cast<std::size_t>(y) * width + x] < 128) continue;
      // Alpha is cleared too, so hole pixels are transparent black.
      std::memset(input.row(y) + x * 4, 0, 4);
      ++holePixels;
    }
  }
  entry = std::make_unique<Scene>(
      Scene{std::move(truth), std::move(mask), std::move(input), holePixels});
  return *entry;
}

// Mean absolute difference of red, green and blue inside the hole; `result` has `stride`
// bytes per pixel in r, g, b order.
double holeError(const Scene& s, const std::uint8_t* result, int stride) {
  const int width = s.truth.width();
  double sum = 0;
  for (int y = 0; y < s.truth.height(); ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (s.mask[i] < 128) continue;
      for (int c = 0; c < 3; ++c)
        sum += std::abs(result[i * stride + c] - s.truth.row(y)[x * 4 + c]);
    }
  }
  // Averages over three channels per hole pixel: every channel off by 10 gives 10. The hole must
  // not be empty, or this divides zero by zero.
  return sum / (3.0 * static_cast<double>(s.holePixels));
}

void BM_SmartFill(benchmark::State& state, Kind kind, Hole hole) {
  const Scene& s = scene(kind, hole);
  double peak = 0, error = 0;
  SmartFill::Report report;
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    // The fill works in place, so each iteration needs a fresh holed copy, made with the timer
    // stopped.
    RGBABuffer buffer = s.input.copy();
    state.ResumeTiming();
    // Peak and error are taken once per run, on the first iteration; later ones call the fill
    // without the measuring wrapper.
    if (first) {
      peak = peakMegabytes([&] { report = SmartFill::fill(buffer, s.mask, 4, 7); });
    } else {
      report = SmartFill::fill(buffer, s.mask, 4, 7);
    }
    state.PauseTiming();
    if (first) error = holeError(s, buffer.data(), 4);
    first = false;
    state.ResumeTiming();
  }
  state.counters["hole_px"] = static_cast<double>(s.holePixels);
  state.counters["peak_MB"] = peak;
  state.counters["hole_error"] = error;
  state.counters["scale"] = report.scale;
}

void BM_TeleaInpaint(benchmark::State& state, Kind kind, Hole hole) {
  const Scene& s = scene(kind, hole);
  // Zero turns off OpenCV's own threading, so its calls run sequentially; the setting is
  // process-wide.
  cv::setNumThreads(0);
  const int width = s.input.width(), height = s.input.height();
  // Only a header over the scene's pixels, with no copy; the cast is for the constructor, and the
  // data is only read.
  const cv::Mat rgba(height, width, CV_8UC4, const_cast<std::uint8_t*>(s.input.data()));
  cv::Mat rgb, mask;
  // Inpainting takes one or three 8-bit channels, so alpha goes. Keeping r, g, b order lets
  // holeError compare directly with stride 3.
  cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
  // Copied because the threshold below writes in place and the scene's mask is shared.
  cv::Mat(height, width, CV_8UC1, const_cast<std::uint8_t*>(s.mask.data())).copyTo(mask);
  cv::threshold(mask, mask, 127, 255, cv::THRESH_BINARY);
  double peak = 0, error = 0;
  bool first = true;
  for (auto _ : state) {
    // Starts empty each time, so allocating the output counts in both time and peak.
    cv::Mat result;
    if (first) {
      peak = peakMegabytes([&] { cv::inpaint(rgb, mask, result, 3, cv::INPAINT_TELEA); });
    } else {
      cv::inpaint(rgb, mask, result, 3, cv::INPAINT_TELEA);
    }
    state.PauseTiming();
    if (first) error = holeError(s, result.data, 3);
    first = false;
    state.ResumeTiming();
  }
  state.counters["hole_px"] = static_cast<double>(s.holePixels);
  state.counters["peak_MB"] = peak;
  state.counters["hole_error"] = error;
}

// The arguments serve as enumerators and as the case name, such as photo_percent1. The last
// registration has no semicolon; the use supplies it.
#define LUMATEL_FILL_BENCHMARKS(kind, hole)                                 \
  BENCHMARK_CAPTURE(BM_SmartFill, kind##_##hole, Kind::kind, Hole::hole)    \
      ->Unit(benchmark::kMillisecond)                                       \
      ->UseRealTime();                                                      \
  BENCHMARK_CAPTURE(BM_TeleaInpaint, kind##_##hole, Kind::kind, Hole::hole) \
      ->Unit(benchmark::kMillisecond)                                       \
      ->UseRealTime()

LUMATEL_FILL_BENCHMARKS(photo, percent1);
LUMATEL_FILL_BENCHMARKS(photo, percent5);
LUMATEL_FILL_BENCHMARKS(photo, percent10);
LUMATEL_FILL_BENCHMARKS(photo, square300);
LUMATEL_FILL_BENCHMARKS(photo, scratch);
LUMATEL_FILL_BENCHMARKS(structured, percent1);
LUMATEL_FILL_BENCHMARKS(structured, percent5);
LUMATEL_FILL_BENCHMARKS(structured, percent10);
LUMATEL_FILL_BENCHMARKS(structured, square300);
LUMATEL_FILL_BENCHMARKS(structured, scratch);

}  // namespace
}  // namespace lumatel
