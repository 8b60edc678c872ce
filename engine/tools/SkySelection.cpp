// Select sky: a colour and brightness analysis on a reduced grid, grown from the top edge,
// then closed and softened at full size through the mask pass. No segmentation service.
#include "engine/tools/SkySelection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/paint/CoverageMask.h"
#include "engine/tools/MaskPass.h"
#include "engine/tools/SmartSelection.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/Morphology.h"

namespace lumatel::SelectionTools {
namespace {

constexpr int kGridSide = 512;
// Neighbouring samples differing in luminance by more than this, across and down together,
// are texture (foliage, rock, buildings), not sky.
constexpr float kTextureLimit = 0.16f;
constexpr std::uint8_t kSky = 255;

struct SkyGrid {
  int step;
  int cols;
  int rows;
  std::vector<float> luminance;
  std::vector<float> skyColoured;  // 1 or 0

  std::size_t index(int gx, int gy) const {
    return static_cast<std::size_t>(gy) * static_cast<std::size_t>(cols) +
           static_cast<std::size_t>(gx);
  }
};

bool isSkyColour(float r, float g, float b) {
  const bool blue = b > 0.35f && b - 0.92f * std::max(r, g) > 0.02f;
  const float lo = std::min({r, g, b}), hi = std::max({r, g, b});
  const bool brightNeutral = lo > 0.78f && hi - lo < 0.12f;
  return blue || brightNeutral;
}

SkyGrid sampleGrid(const RGBABuffer& picture) {
  const int width = picture.width(), height = picture.height();
  SkyGrid grid;
  grid.step = std::max(std::max(width, height) / kGridSide, 1);
  grid.cols = std::max(width / grid.step, 1);
  grid.rows = std::max(height / grid.step, 1);
  const std::size_t count =
      static_cast<std::size_t>(grid.cols) * static_cast<std::size_t>(grid.rows);
  grid.luminance.assign(count, 0);
  grid.skyColoured.assign(count, 0);
  const int s = grid.step;
  forEachBand(0, grid.rows, kMaskRowsPerBand, [&](int first, int end) {
    for (int gy = first; gy < end; ++gy) {
      for (int gx = 0; gx < grid.cols; ++gx) {
        const RGBA8 p = picture.pixel(std::min(gx * s + s / 2, width - 1),
                                      std::min(gy * s + s / 2, height - 1));
        const float a = static_cast<float>(std::max<int>(p[3], 1));
        const float r = p[0] / a, g = p[1] / a, b = p[2] / a;
        const std::size_t i = grid.index(gx, gy);
        grid.luminance[i] = 0.3f * r + 0.59f * g + 0.11f * b;
        grid.skyColoured[i] = isSkyColour(r, g, b) ? 1.0f : 0.0f;
      }
    }
  });
  return grid;
}

// Interior samples whose luminance changes sharply across or down are not sky. Only the
// luminance is read, so the order does not matter.
void suppressTexture(SkyGrid& grid, int width, int height) {
  if (width / grid.step < 3 || height / grid.step < 3) return;
  const auto L = [&](int gx, int gy) { return grid.luminance[grid.index(gx, gy)]; };
  forEachBand(1, grid.rows - 1, kMaskRowsPerBand, [&](int first, int end) {
    for (int gy = first; gy < end; ++gy) {
      for (int gx = 1; gx < grid.cols - 1; ++gx) {
        const float change =
            std::abs(L(gx + 1, gy) - L(gx - 1, gy)) + std::abs(L(gx, gy + 1) - L(gx, gy - 1));
        if (change > kTextureLimit) grid.skyColoured[grid.index(gx, gy)] = 0;
      }
    }
  });
}

// 255 on the sky-coloured samples 4-connected to the top row through sky-coloured samples.
std::vector<std::uint8_t> growFromTop(const SkyGrid& grid) {
  std::vector<std::uint8_t> grown(grid.luminance.size(), 0);
  std::vector<std::size_t> stack;
  const auto visit = [&](int gx, int gy) {
    const std::size_t i = grid.index(gx, gy);
    if (grown[i] == 0 && grid.skyColoured[i] > 0) {
      grown[i] = kSky;
      stack.push_back(i);
    }
  };
  for (int gx = 0; gx < grid.cols; ++gx) visit(gx, 0);
  const auto cols = static_cast<std::size_t>(grid.cols);
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    const int gx = static_cast<int>(i % cols), gy = static_cast<int>(i / cols);
    if (gx > 0) visit(gx - 1, gy);
    if (gx + 1 < grid.cols) visit(gx + 1, gy);
    if (gy > 0) visit(gx, gy - 1);
    if (gy + 1 < grid.rows) visit(gx, gy + 1);
  }
  return grown;
}

// Each pixel takes the byte of the sample whose block holds it (the last row and column of
// samples reach to the edges).
SelectionMask fullSize(const std::vector<std::uint8_t>& grown, const SkyGrid& grid, int width,
                       int height) {
  SelectionMask mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<int> column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    column[static_cast<std::size_t>(x)] = std::min(x / grid.step, grid.cols - 1);
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* samples =
          grown.data() + grid.index(0, std::min(y / grid.step, grid.rows - 1));
      std::uint8_t* out =
          mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (int x = 0; x < width; ++x) out[x] = samples[column[static_cast<std::size_t>(x)]];
    }
  });
  return mask;
}

// For each row of the mask its one value, or -1 when its bytes differ.
std::vector<int> rowValues(const SelectionMask& mask, int width, int height) {
  std::vector<int> values(static_cast<std::size_t>(height));
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * width;
      const bool uniform =
          std::all_of(row, row + width, [&](std::uint8_t b) { return b == row[0]; });
      values[static_cast<std::size_t>(y)] = uniform ? row[0] : -1;
    }
  });
  return values;
}

}  // namespace

GrownSky grownSky(const RGBABuffer& picture) {
  const int width = picture.width(), height = picture.height();
  SkyGrid grid = sampleGrid(picture);
  suppressTexture(grid, width, height);
  return {fullSize(growFromTop(grid), grid, width, height), grid.step};
}

SelectionMask closeAndSoften(std::span<const std::uint8_t> mask, int width, int height, int step) {
  // A closing fills dark gaps narrower than the radius (wires, branches, birds), then the
  // blur softens the blocky edge of the grid.
  const double radius = 2.0 * step, sigma = step;
  const SelectionMask closedUp = maskPass(
      mask, width, height, [radius](const FxImage& m) { return morphologyMaximum(m, radius); });
  const SelectionMask closed = maskPass(
      closedUp, width, height, [radius](const FxImage& m) { return morphologyMinimum(m, radius); });
  return maskPass(closed, width, height,
                  [sigma](const FxImage& m) { return gaussianBlur(m, sigma); });
}

SelectionMask skyMask(const RGBABuffer& picture) {
  const int width = picture.width(), height = picture.height();
  const GrownSky grown = grownSky(picture);

  // A row that is all sky or all not, among rows like it, stays so through the closing and the
  // blur: only the rows within the passes' reach of a mixed row, or of a change from one row
  // to the next, are passed; above and below them the picture keeps its one value. Beyond the
  // passed band the rows repeat its edge rows, so the band's own edge extension reads what the
  // whole picture would.
  const std::vector<int> values = rowValues(grown.mask, width, height);
  int firstChange = height, lastChange = -1;
  for (int y = 0; y < height; ++y) {
    const bool changes = values[y] < 0 || (y > 0 && values[y] != values[y - 1]) ||
                         (y + 1 < height && values[y] != values[y + 1]);
    if (changes) firstChange = std::min(firstChange, y), lastChange = y;
  }
  SelectionMask out(grown.mask.size());
  if (lastChange < 0) {  // one value everywhere
    std::fill(out.begin(), out.end(), static_cast<std::uint8_t>(values.front()));
    return out;
  }
  const int reach = 2 * morphologyReach(2.0 * grown.step) + gaussianBlurReach(grown.step) + 1;
  const int first = std::max(0, firstChange - reach);
  const int last = std::min(height, lastChange + 1 + reach);
  const std::size_t rowBytes = static_cast<std::size_t>(width);
  const SelectionMask band =
      closeAndSoften(std::span(grown.mask).subspan(first * rowBytes, (last - first) * rowBytes),
                     width, last - first, grown.step);
  std::fill_n(out.begin(), first * rowBytes, static_cast<std::uint8_t>(values.front()));
  std::copy(band.begin(), band.end(), out.begin() + static_cast<std::ptrdiff_t>(first * rowBytes));
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(last * rowBytes), out.end(),
            static_cast<std::uint8_t>(values.back()));
  return out;
}

}  // namespace lumatel::SelectionTools
