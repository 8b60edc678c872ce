// The tonal counts of a picture: how many sampled pixels sit at each 8-bit level of one channel
// (1 red, 2 green, 3 blue, anything else luminance). Large pictures are sampled on a square
// lattice so that between about one and four times 40000 points are counted whatever the size.
// Everything here is pure: the counts of a buffer, of one rendered tile, and of a layer list
// rendered tile by tile (never as one whole-picture buffer).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/TileGrid.h"
#include "engine/document/LumatelLayer.h"

namespace lumatel {

class RenderCache;

using HistogramCounts = std::array<std::int64_t, 256>;

struct Histogram {
  // The lattice step on both axes: the integer part of sqrt(width * height / 40000), at least 1.
  static int samplingStep(std::int64_t width, std::int64_t height);

  // The counts of a premultiplied RGBA8 picture, row-major, width * height pixels. Transparent
  // pixels are skipped; colours are unpremultiplied by integer division.
  static HistogramCounts compute(std::span<const std::uint8_t> rgba, int width, int height,
                                 int channel);

  // Adds the lattice points inside tile `index` of `grid` to `counts`; `tile` holds the tile's
  // rendered bytes in tile layout (rows of kTileRowBytes).
  static void countTile(const TileGrid& grid, int index, const std::uint8_t* tile, int step,
                        int channel, HistogramCounts& counts);

  // The counts of the composite of `layers` on `grid`, rendered tile by tile in parallel. The
  // sums equal compute() over the flattened picture. Safe on any thread for a captured state.
  static HistogramCounts countLayers(std::span<const LumatelLayer> layers, const TileGrid& grid,
                                     RenderCache& cache, int channel);
};

// The black and white input points that clip half a per cent of the counts from each end: lo
// is the first level from the bottom whose running sum exceeds the clip, hi the first from the
// top. Nothing when there is nothing counted or the range spans no more than 4 levels.
struct LevelsRange {
  int lo = 0;
  int hi = 255;
  friend bool operator==(const LevelsRange&, const LevelsRange&) = default;
};
std::optional<LevelsRange> autoLevelsRange(const HistogramCounts& counts);

// The layers with the one of `id` (anywhere in the tree) hidden.
std::vector<LumatelLayer> withLayerHidden(std::vector<LumatelLayer> layers, const Uuid& id);

}  // namespace lumatel
