// The blur dab: a box filter of the layer's current pixels under the dab (edges repeated),
// blended into the layer by the dab's coverage and the brush's strength.
#include <algorithm>
#include <cmath>

#include "engine/core/Saturating.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/DabCoverage.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/TileParts.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

constexpr int kMaxBlurRadius = 12;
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

// A running box sum of 2k + 1 taps: out[i × outStride] = mean of in[(i + j) × inStride] for
// j = 0 ... 2k, four floats per element. The sum starts over the first window and then adds
// the entering element and subtracts the leaving one.
void boxFilter(const float* in, std::size_t inStride, float* out, std::size_t outStride,
               int outCount, int k) {
  const float taps = static_cast<float>(2 * k + 1);
  float sum[4] = {0, 0, 0, 0};
  for (int j = 0; j <= 2 * k; ++j) {
    for (int c = 0; c < 4; ++c) sum[c] += in[j * inStride + c];
  }
  for (int c = 0; c < 4; ++c) out[c] = sum[c] / taps;
  for (int i = 1; i < outCount; ++i) {
    const float* entering = in + static_cast<std::size_t>(i + 2 * k) * inStride;
    const float* leaving = in + static_cast<std::size_t>(i - 1) * inStride;
    float* o = out + static_cast<std::size_t>(i) * outStride;
    for (int c = 0; c < 4; ++c) {
      sum[c] += entering[c];
      sum[c] -= leaving[c];
      o[c] = sum[c] / taps;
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
  }
  blurSourceWidth_ = static_cast<int>(source.w);
  blurSource(source);
  blurFilter(static_cast<int>(box.w), static_cast<int>(box.h), k);
  forEachTilePart(layer_->grid(), box, [&](std::size_t, int index, const IRect& part) {
    blurTile(index, part, box, x, y, radius, k);
  });
  dirty_ = dirty_.unionWith(box);
  document_.markDirty(box);
}

void BrushStroke::blurSource(const IRect& source) {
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
    }
  });
}

void BrushStroke::blurFilter(int width, int height, int k) {
  const int sourceWidth = blurSourceWidth_;
  const int sourceHeight = height + 2 * k;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  // Along each source row, then down each column of that result.
  forBands(sourceHeight, pixels, [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      boxFilter(blurSource_.data() + static_cast<std::size_t>(j) * sourceWidth * 4, 4,
                blurRows_.data() + static_cast<std::size_t>(j) * width * 4, 4, width, k);
    }
  });
  const auto stride = static_cast<std::size_t>(width) * 4;
  forBands(width, pixels, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      boxFilter(blurRows_.data() + static_cast<std::size_t>(i) * 4, stride,
                blurred_.data() + static_cast<std::size_t>(i) * 4, stride, height, k);
    }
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
  const bool keepAlpha = layer_->alphaLocked;
  const auto width = static_cast<std::size_t>(box.w);
  const auto sourceWidth = static_cast<std::size_t>(blurSourceWidth_);

  for (std::int64_t py = part.y; py < part.maxY(); ++py) {
    std::int64_t x1 = part.maxX();
    const std::uint8_t* selection = nullptr;
    if (!selectionSpan(py, x1, selection)) continue;
    const double dy = (static_cast<double>(py) + 0.5) - y;
    const float* sourceRow =
        blurSource_.data() + static_cast<std::size_t>(py - box.y + k) * sourceWidth * 4;
    const float* blurredRow = blurred_.data() + static_cast<std::size_t>(py - box.y) * width * 4;
    for (std::int64_t px = part.x; px < x1; ++px) {
      const double dx = (static_cast<double>(px) + 0.5) - x;
      // Farther than a pixel past the radius no edge covers anything; spare the hypot.
      if (dx * dx + dy * dy > reach) continue;
      double w = edgeCoverage(std::hypot(dx, dy), radius, inner, hard);
      if (w <= 0) continue;
      if (selection) {
        w *= static_cast<double>(selection[px]) / 255.0;
        if (w <= 0) continue;
      }
      const float amount = static_cast<float>(w * brush_.strength);
      const float* s = sourceRow + static_cast<std::size_t>(px - box.x + k) * 4;
      const float* b = blurredRow + static_cast<std::size_t>(px - box.x) * 4;
      const float alpha = keepAlpha ? s[3] : s[3] + (b[3] - s[3]) * amount;
      float colour[3];
      for (int c = 0; c < 3; ++c) colour[c] = s[c] + (b[c] - s[c]) * amount;
      if (alpha == s[3] && colour[0] == s[0] && colour[1] == s[1] && colour[2] == s[2]) continue;
      const float a = std::clamp(alpha, 0.0f, 255.0f);
      if (!writable) writable = &layer_->writableTile(index);
      std::uint8_t* out = writable->row(static_cast<int>(py - origin.y)) + (px - origin.x) * 4;
      for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<std::uint8_t>(
            static_cast<int>(std::max(std::min(colour[c], a), 0.0f) + 0.5f));
      }
      out[3] = static_cast<std::uint8_t>(static_cast<int>(a + 0.5f));
    }
  }
}

}  // namespace lumatel
