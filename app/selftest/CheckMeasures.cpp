/*
 * Builds test pictures and selections and measures them pixel by pixel for the check groups. The
 * rectangle test in the unnamed namespace splits a picture into hole and surroundings for the fill
 * measure, while the selection builder clips its rectangle itself. Nothing is kept between calls,
 * and the grain restarts from a fixed seed, so repeated calls give the same picture.
 */
#include "app/selftest/CheckMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/selftest/SelfTestFixtures.h"
#include "engine/core/SeededRandom.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel::LumatelSelfTest {
namespace {

// Half-open on both axes: x 40 with w 20 covers 40...59 and leaves out 60.
bool inside(const IRect& rect, std::int64_t x, std::int64_t y) {
  return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

}  // namespace

// The weights add up to 100, so a grey keeps its value; pure red gives 7650 / 100 = 76, cut down
// from 76.5.
int luma(const RGBA8& pixel) { return (30 * pixel[0] + 59 * pixel[1] + 11 * pixel[2]) / 100; }

RGBABuffer noisyStripes() {
  RGBABuffer picture = texture(256, 256, 16);
  SeededRandom random(99);
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      for (int c = 0; c < 3; ++c) {
        const int grain = static_cast<int>(random.next() % 41) - 20;
        std::uint8_t& byte = row[x * 4 + c];
        // The sum is an int, so 250 + 20 = 270 is clamped to 255 before the cast, which would
        // otherwise wrap it to 14.
        byte = static_cast<std::uint8_t>(std::clamp(byte + grain, 0, 255));
      }
    }
  }
  return picture;
}

SelectionPtr rectangleSelection(int width, int height, const IRect& rect) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, 0);
  // Clipping moves both ends: x -10 with w 30 becomes 0...19, twenty bytes a row.
  const std::int64_t x0 = std::max<std::int64_t>(rect.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(rect.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(rect.x + rect.w, width);
  const std::int64_t y1 = std::min<std::int64_t>(rect.y + rect.h, height);
  for (std::int64_t y = y0; y < y1; ++y) {
    std::fill_n(mask.begin() + y * width + x0, std::max<std::int64_t>(x1 - x0, 0), 255);
  }
  return SelectionTools::selection(mask, width, height, SelectionOp::replace, nullptr);
}

// Two passes, because the mean must be complete before the hole is measured. With 100 in the
// original, 110 in the fill and a mean of 130, a byte adds 10 to `smart` and 30 to `plain`.
FillErrors fillErrors(const RGBABuffer& original, const RGBABuffer& filled, const IRect& hole) {
  std::array<double, 3> outsideSum{};
  std::int64_t outside = 0;
  for (int y = 0; y < original.height(); ++y) {
    for (int x = 0; x < original.width(); ++x) {
      if (inside(hole, x, y)) continue;
      const RGBA8 p = original.pixel(x, y);
      for (int c = 0; c < 3; ++c) outsideSum[c] += p[c];
      ++outside;
    }
  }
  std::array<double, 3> mean{};
  for (int c = 0; c < 3; ++c) mean[c] = outsideSum[c] / static_cast<double>(outside);

  double smart = 0;
  double plain = 0;
  std::int64_t values = 0;
  for (std::int64_t y = hole.y; y < hole.y + hole.h; ++y) {
    for (std::int64_t x = hole.x; x < hole.x + hole.w; ++x) {
      const RGBA8 s = original.pixel(x, y);
      const RGBA8 f = filled.pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        smart += std::abs(int(f[c]) - int(s[c]));
        plain += std::abs(mean[c] - s[c]);
        ++values;
      }
    }
  }
  return {smart / static_cast<double>(values), plain / static_cast<double>(values)};
}

}  // namespace lumatel::LumatelSelfTest
