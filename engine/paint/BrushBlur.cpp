// The blur dab: a box filter of the layer's current pixels under the dab (edges repeated),
// blended into the layer by the dab's coverage and the brush's strength.
#include <algorithm>
#include <cmath>

#include "engine/core/FloatToByte.h"
#include "engine/core/Saturating.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/DabCoverage.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/TileParts.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

constexpr int kMaxBlurRadius = 12;
// The distance of a pixel that no edge covers.
constexpr double kOutside = -1;
constexpr int kBlurBandSize = 64;

// body(begin, end) over [0, count) in fixed bands, on the cores when the work is large.
template <class Body>
void forBands(int count, std::int64_t pixels, const Body& body) {
  if (pixels >= kParallelTilePixels) {
    forEachBand(0, count, kBlurBandSize, body);
  } else {
    body(0, count);
  }
}

// A running box sum of 2k + 1 taps along a row of four-float pixels: out[i] = the mean of
// in[i] ... in[i + 2k]. The sum starts over the first window and then adds the entering
// pixel and subtracts the leaving one.
void boxFilterRow(const float* in, float* out, int outCount, int k) {
  const float taps = static_cast<float>(2 * k + 1);
  float sum[4] = {0, 0, 0, 0};
  for (int j = 0; j <= 2 * k; ++j) {
    for (int c = 0; c < 4; ++c) sum[c] += in[j * 4 + c];
  }
  for (int c = 0; c < 4; ++c) out[c] = sum[c] / taps;
  for (int i = 1; i < outCount; ++i) {
    for (int c = 0; c < 4; ++c) {
      sum[c] += in[(i + 2 * k) * 4 + c];
      sum[c] -= in[(i - 1) * 4 + c];
      out[i * 4 + c] = sum[c] / taps;
    }
  }
}

// The same filter down the columns [first, last) of rows `width` pixels wide, with the same
// additions in the same order for each column, walked a row at a time so that memory is read
// in order. `sums` holds four floats per column.
void boxFilterColumns(const float* in, float* out, int width, int outRows, int k, int first,
                      int last, float* sums) {
  const float taps = static_cast<float>(2 * k + 1);
  const auto stride = static_cast<std::size_t>(width) * 4;
  const int begin = first * 4, end = last * 4;
  for (int c = begin; c < end; ++c) sums[c] = 0;
  for (int j = 0; j <= 2 * k; ++j) {
    const float* row = in + j * stride;
    for (int c = begin; c < end; ++c) sums[c] += row[c];
  }
  for (int c = begin; c < end; ++c) out[c] = sums[c] / taps;
  for (int i = 1; i < outRows; ++i) {
    const float* entering = in + (i + 2 * k) * stride;
    const float* leaving = in + (i - 1) * stride;
    float* row = out + i * stride;
    for (int c = begin; c < end; ++c) {
      sums[c] += entering[c];
      sums[c] -= leaving[c];
      row[c] = sums[c] / taps;
    }
  }
}

}  // namespace

void BrushStroke::blur(double x, double y, double diameter) {
  const double radius = std::max(diameter / 2, 1.0);
  const int k = std::clamp(static_cast<int>(std::min(0.2 * radius, 1e6)), 1, kMaxBlurRadius);
  const std::int64_t side = saturatingInt64(std::ceil(2 * radius)) + 1;
  const IRect box = IRect{saturatingInt64(std::floor(x - radius)),
                          saturatingInt64(std::floor(y - radius)), side, side}
                        .intersection(IRect{0, 0, W_, H_});
  if (box.isEmpty()) return;
  const IRect source{box.x - k, box.y - k, box.w + 2 * k, box.h + 2 * k};

  // Sized once for the largest dab the brush can make, so later dabs reuse the memory.
  const std::size_t sourceFloats = static_cast<std::size_t>(source.w) * source.h * 4;
  if (blurSource_.size() < sourceFloats) {
    const double largest = std::max(brush_.size * (1 + brush_.sizeJitter) / 2, 1.0);
    const auto most = static_cast<std::size_t>(std::ceil(2 * largest)) + 1 + 2 * kMaxBlurRadius;
    const std::size_t floats = std::max(sourceFloats, most * most * 4);
    blurSource_.resize(floats);
    blurRows_.resize(floats);
    blurred_.resize(floats);
    blurSums_.resize(most * 4);
  }
  blurSourceWidth_ = static_cast<int>(source.w);
  blurSource(source, static_cast<int>(box.w), k);
  blurColumns(static_cast<int>(box.w), static_cast<int>(box.h), k);
  forEachTilePart(layer_->grid(), box, [&](std::size_t, int index, const IRect& part) {
    blurTile(index, part, box, x, y, radius, k);
  });
  dirty_ = dirty_.unionWith(box);
  document_.markDirty(box);
}

void BrushStroke::blurSource(const IRect& source, int boxWidth, int k) {
  const TileGrid& grid = layer_->grid();
  const std::vector<TilePtr>& tiles = layer_->tiles();
  // Columns read from the canvas; the source's columns beyond an edge repeat the edge pixel.
  const std::int64_t first = std::max<std::int64_t>(source.x, 0);
  const std::int64_t last = std::min<std::int64_t>(source.maxX(), W_);
  const auto width = static_cast<std::size_t>(source.w);
  forBands(static_cast<int>(source.h), source.w * source.h, [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      const auto sy = static_cast<int>(std::clamp<std::int64_t>(source.y + j, 0, H_ - 1));
      float* row = blurSource_.data() + static_cast<std::size_t>(j) * width * 4;
      float* inside = row + (first - source.x) * 4;
      for (std::int64_t x = first; x < last;) {
        const std::int64_t segmentEnd = std::min(last, ((x >> kTileShift) + 1) << kTileShift);
        const TilePtr& tile = tiles[static_cast<std::size_t>(grid.index(static_cast<int>(x), sy))];
        float* out = inside + (x - first) * 4;
        const std::size_t count = static_cast<std::size_t>(segmentEnd - x) * 4;
        if (tile) {
          const std::uint8_t* in = tile->row(sy & (kTileSize - 1)) + (x & (kTileSize - 1)) * 4;
          for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
        } else {
          std::fill_n(out, count, 0.0f);
        }
        x = segmentEnd;
      }
      for (std::int64_t i = 0; i < first - source.x; ++i) std::copy_n(inside, 4, row + i * 4);
      const float* edge = inside + (last - first - 1) * 4;
      for (std::int64_t i = last - source.x; i < source.w; ++i) std::copy_n(edge, 4, row + i * 4);
      boxFilterRow(row, blurRows_.data() + static_cast<std::size_t>(j) * boxWidth * 4, boxWidth, k);
    }
  });
}

void BrushStroke::blurColumns(int width, int height, int k) {
  forBands(width, static_cast<std::int64_t>(width) * height, [&](int begin, int end) {
    boxFilterColumns(blurRows_.data(), blurred_.data(), width, height, k, begin, end,
                     blurSums_.data());
  });
}

void BrushStroke::blurTile(int index, const IRect& part, const IRect& box, double x, double y,
                           double radius, int k) {
  const IRect origin = layer_->grid().rect(index);
  Tile* writable = nullptr;
  const double hardness = brush_.hardness;
  const bool hard = hasHardEdge(radius, hardness);
  const double inner = hardness * radius;
  const double reach = (radius + 1) * (radius + 1);
  const double fullRadius = std::max(hard ? radius - 0.5 : inner, 0.0);
  const double full = fullRadius * fullRadius * (1 - 1e-9);
  const bool keepAlpha = layer_->alphaLocked;
  const auto width = static_cast<std::size_t>(box.w);
  const auto sourceWidth = static_cast<std::size_t>(blurSourceWidth_);
  const double strength = brush_.strength;
  double distance[kTileSize];

  for (std::int64_t py = part.y; py < part.maxY(); ++py) {
    std::int64_t x1 = part.maxX();
    const std::uint8_t* selection = nullptr;
    if (!selectionSpan(py, x1, selection)) continue;
    const double dy = (static_cast<double>(py) + 0.5) - y;
    const float* sourceRow =
        blurSource_.data() + static_cast<std::size_t>(py - box.y + k) * sourceWidth * 4;
    const float* blurredRow = blurred_.data() + static_cast<std::size_t>(py - box.y) * width * 4;
    // The distances first, in a loop of their own around the library's hypot: only the ring
    // between well inside the radius of full coverage (surely covered) and a pixel past the
    // radius (surely not) needs the exact distance.
    const int count = static_cast<int>(x1 - part.x);
    for (int i = 0; i < count; ++i) {
      const double dx = (static_cast<double>(part.x + i) + 0.5) - x;
      const double squared = dx * dx + dy * dy;
      distance[i] = squared > reach ? kOutside : (squared < full ? 0 : std::hypot(dx, dy));
    }
    for (int i = 0; i < count; ++i) {
      if (distance[i] == kOutside) continue;
      const std::int64_t px = part.x + i;
      double w = distance[i] == 0 ? 1 : edgeCoverage(distance[i], radius, inner, hard);
      if (w <= 0) continue;
      if (selection) {
        w *= static_cast<double>(selection[px]) / 255.0;
        if (w <= 0) continue;
      }
      const float amount = static_cast<float>(w * strength);
      const float* s = sourceRow + static_cast<std::size_t>(px - box.x + k) * 4;
      const float* b = blurredRow + static_cast<std::size_t>(px - box.x) * 4;
      const float alpha = keepAlpha ? s[3] : s[3] + (b[3] - s[3]) * amount;
      float colour[3];
      for (int c = 0; c < 3; ++c) colour[c] = s[c] + (b[c] - s[c]) * amount;
      if (alpha == s[3] && colour[0] == s[0] && colour[1] == s[1] && colour[2] == s[2]) continue;
      const float a = std::clamp(alpha, 0.0f, 255.0f);
      if (!writable) writable = &layer_->writableTile(index);
      std::uint8_t* out = writable->row(static_cast<int>(py - origin.y)) + (px - origin.x) * 4;
      for (int c = 0; c < 3; ++c)
        out[c] = truncatedByte(std::max(std::min(colour[c], a), 0.0f) + 0.5f);
      out[3] = truncatedByte(a + 0.5f);
    }
  }
}

}  // namespace lumatel
