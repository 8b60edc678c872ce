/*
 * Counts pixel levels on a lattice anchored at the picture's top left corner, either over one flat
 * buffer or tile by tile from a layer list. Both ways share samplingStep() and levelOf(), so they
 * pick the same points and class them alike. The tiled way renders and counts in parallel and adds
 * the tiles' counts into shared atomic totals. The counts can then be turned into black and white
 * input points, and a layer can be hidden in a copy of the list before counting.
 */
#include "app/panels/Histogram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "engine/core/Tile.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// The level of one premultiplied pixel on the channel; none for a transparent one.
inline int levelOf(const std::uint8_t* p, int channel) {
  // Dividing by alpha undoes the premultiplication, so zero must be turned away first. A byte of
  // 64 at alpha 128 gives 64 * 255 / 128 = 127.
  const int a = p[3];
  if (a == 0) return -1;
  const int r = p[0] * 255 / a;
  const int g = p[1] * 255 / a;
  const int b = p[2] * 255 / a;
  int level = 0;
  switch (channel) {
    case 1:
      level = r;
      break;
    case 2:
      level = g;
      break;
    case 3:
      level = b;
      break;
    default:
      // The weights add up to 100, so greys keep their level; 200, 100, 50 gives 12450 / 100 =
      // 124.
      level = (30 * r + 59 * g + 11 * b) / 100;
  }
  // A colour byte above its alpha would give more than 255 and index past the 256 counts.
  return std::min(level, 255);
}

// The first multiple of `step` at or after `from`.
inline int firstOnLattice(int from, int step) { return (from + step - 1) / step * step; }

void hideIn(std::vector<LumatelLayer>& layers, const Uuid& id) {
  for (LumatelLayer& layer : layers) {
    if (layer.id == id) layer.isVisible = false;
    hideIn(layer.children, id);
  }
}

}  // namespace

int Histogram::samplingStep(std::int64_t width, std::int64_t height) {
  // For 4000 by 3000 this is 300, whose root of 17.3 makes a step of 17.
  const double points = static_cast<double>(width) * static_cast<double>(height) / 40000.0;
  const double root = std::sqrt(std::max(points, 0.0));
  return std::max(1, static_cast<int>(root));
}

HistogramCounts Histogram::compute(std::span<const std::uint8_t> rgba, int width, int height,
                                   int channel) {
  HistogramCounts counts{};
  if (width <= 0 || height <= 0) return counts;
  const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // A buffer too short for the stated size yields all zeros instead of being read past its end.
  if (rgba.size() < need) return counts;
  const int step = samplingStep(width, height);
  for (int y = 0; y < height; y += step) {
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; x += step) {
      const int level = levelOf(row + static_cast<std::size_t>(x) * 4, channel);
      if (level >= 0) ++counts[static_cast<std::size_t>(level)];
    }
  }
  return counts;
}

void Histogram::countTile(const TileGrid& grid, int index, const std::uint8_t* tile, int step,
                          int channel, HistogramCounts& counts) {
  const IRect rect = grid.rect(index);
  const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
  const int x1 = static_cast<int>(rect.maxX()), y1 = static_cast<int>(rect.maxY());
  for (int y = firstOnLattice(y0, step); y < y1; y += step) {
    const std::uint8_t* row = tile + static_cast<std::size_t>(y - y0) * kTileRowBytes;
    for (int x = firstOnLattice(x0, step); x < x1; x += step) {
      const int level = levelOf(row + static_cast<std::size_t>(x - x0) * 4, channel);
      if (level >= 0) ++counts[static_cast<std::size_t>(level)];
    }
  }
}

HistogramCounts Histogram::countLayers(std::span<const LumatelLayer> layers, const TileGrid& grid,
                                       RenderCache& cache, int channel) {
  const std::vector<PlanNode> plan = LumatelRenderer::plan(layers, grid, cache);
  const int step = samplingStep(grid.width(), grid.height());
  std::array<std::atomic<std::int64_t>, 256> total{};
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t index) {
    // Each worker thread keeps its buffer for later tiles and later calls, so it allocates only
    // once.
    thread_local std::unique_ptr<std::uint8_t[]> buffer;
    if (!buffer) buffer = std::make_unique<std::uint8_t[]>(kTileBytes);
    LumatelRenderer::renderTile(static_cast<int>(index), plan, buffer.get());
    HistogramCounts local{};
    countTile(grid, static_cast<int>(index), buffer.get(), step, channel, local);
    for (std::size_t level = 0; level < local.size(); ++level) {
      // Counting into a local array first means at most one atomic addition per level and tile.
      // Relaxed order is enough because only the sums matter.
      if (local[level] != 0) total[level].fetch_add(local[level], std::memory_order_relaxed);
    }
  });
  HistogramCounts counts{};
  for (std::size_t level = 0; level < counts.size(); ++level) counts[level] = total[level].load();
  return counts;
}

std::optional<LevelsRange> autoLevelsRange(const HistogramCounts& counts) {
  double total = 0;
  for (const std::int64_t n : counts) total += static_cast<double>(n);
  if (total <= 0) return std::nullopt;
  const double clip = total * 0.005;
  LevelsRange range;
  double sum = 0;
  for (int level = 0; level < 256; ++level) {
    sum += static_cast<double>(counts[static_cast<std::size_t>(level)]);
    // The comparison is strict: with 1000 counts the clip is 5, so exactly 5 at level 0 are passed
    // over and lo moves to the next level that holds any.
    if (sum > clip) {
      range.lo = level;
      break;
    }
  }
  sum = 0;
  for (int level = 255; level >= 0; --level) {
    sum += static_cast<double>(counts[static_cast<std::size_t>(level)]);
    if (sum > clip) {
      range.hi = level;
      break;
    }
  }
  // A range of 100 to 104 is refused and 100 to 105 is kept; a single spike, where lo equals hi,
  // is refused as well.
  if (range.lo + 4 >= range.hi) return std::nullopt;
  return range;
}

std::vector<LumatelLayer> withLayerHidden(std::vector<LumatelLayer> layers, const Uuid& id) {
  hideIn(layers, id);
  return layers;
}

}  // namespace lumatel
