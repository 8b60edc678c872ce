#include "engine/io/PreviewRender.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/document/LumatelRenderer.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::LumatelFile {
namespace {

// Where each output column's box starts on the canvas, one more entry for the last one's end.
std::vector<std::int64_t> boxStarts(std::int64_t canvas, std::int64_t out) {
  std::vector<std::int64_t> starts(static_cast<std::size_t>(out) + 1);
  for (std::int64_t k = 0; k <= out; ++k) starts[static_cast<std::size_t>(k)] = k * canvas / out;
  return starts;
}

// The boxes of the canvas that the pixels of the small grid cover.
struct Boxes {
  Boxes(const TileGrid& canvas, const TileGrid& small)
      : columns(boxStarts(canvas.width(), small.width())),
        rows(boxStarts(canvas.height(), small.height())) {}
  std::vector<std::int64_t> columns;
  std::vector<std::int64_t> rows;
};

// One row of the raster averaged down: each pixel the mean of the canvas box it covers, absent
// tiles counting as transparent, so premultiplied colour stays at most its alpha. The box's
// canvas rows are first added up byte by byte (a loop the compiler vectorises), in 16 bits for up
// to 257 rows at a time (257 x 255 fits), then each box's columns of that.
void reduceRow(const TileSet& source, const Boxes& boxes, std::size_t row, std::uint8_t* out) {
  const TileGrid& grid = source.grid();
  const auto rowBytes = static_cast<std::size_t>(grid.width()) * 4;
  const std::int64_t y0 = boxes.rows[row];
  const std::int64_t y1 = boxes.rows[row + 1];
  std::vector<std::uint16_t> chunk(rowBytes);
  std::vector<std::uint32_t> added(rowBytes);
  for (std::int64_t start = y0; start < y1; start += 257) {
    std::fill(chunk.begin(), chunk.end(), std::uint16_t{0});
    for (std::int64_t y = start; y < std::min(y1, start + 257); ++y) {
      const int tileRow = static_cast<int>(y >> kTileShift);
      for (int col = 0; col < grid.cols(); ++col) {
        const TilePtr& tile = source.tile(tileRow * grid.cols() + col);
        if (!tile) continue;
        const std::uint8_t* __restrict bytes = tile->row(static_cast<int>(y & (kTileSize - 1)));
        const std::size_t first = static_cast<std::size_t>(col) * kTileRowBytes;
        const std::size_t count = std::min(kTileRowBytes, rowBytes - first);
        std::uint16_t* __restrict sums = chunk.data() + first;
        for (std::size_t k = 0; k < count; ++k) {
          sums[k] = static_cast<std::uint16_t>(sums[k] + bytes[k]);
        }
      }
    }
    for (std::size_t k = 0; k < rowBytes; ++k) added[k] += chunk[k];
  }
  for (std::size_t column = 0; column + 1 < boxes.columns.size(); ++column) {
    const std::int64_t x0 = boxes.columns[column];
    const std::int64_t x1 = boxes.columns[column + 1];
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (std::int64_t x = x0; x < x1; ++x) {
      for (int k = 0; k < 4; ++k) sum[k] += added[static_cast<std::size_t>(x) * 4 + k];
    }
    const auto count = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
    for (int k = 0; k < 4; ++k) {
      out[column * 4 + k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
    }
  }
}

// Every distinct raster of the plan (nodes, masks and effects, through groups).
void collectRasters(const std::vector<PlanNode>& nodes,
                    std::map<const TileSet*, RenderCache::Raster>& rasters) {
  for (const PlanNode& node : nodes) {
    for (const RenderCache::Raster* raster : {&node.raster, &node.mask, &node.under}) {
      if (*raster) rasters.emplace(raster->get(), nullptr);
    }
    collectRasters(node.children, rasters);
  }
}

void replaceRasters(std::vector<PlanNode>& nodes,
                    const std::map<const TileSet*, RenderCache::Raster>& reduced) {
  for (PlanNode& node : nodes) {
    for (RenderCache::Raster* raster : {&node.raster, &node.mask, &node.under}) {
      if (*raster) *raster = reduced.at(raster->get());
    }
    replaceRasters(node.children, reduced);
  }
}

// The plan with every raster averaged down to the small grid, all of them in one parallel pass
// over their rows; a raster several nodes share is reduced once.
void reducePlan(std::vector<PlanNode>& plan, const TileGrid& canvas, const TileGrid& small) {
  std::map<const TileSet*, RenderCache::Raster> rasters;
  collectRasters(plan, rasters);
  std::vector<const TileSet*> sources;
  for (const auto& entry : rasters) sources.push_back(entry.first);
  std::vector<RGBABuffer> reduced;
  reduced.reserve(sources.size());
  for (std::size_t k = 0; k < sources.size(); ++k) {
    reduced.emplace_back(static_cast<int>(small.width()), static_cast<int>(small.height()));
  }
  const Boxes boxes(canvas, small);
  const auto height = static_cast<std::size_t>(small.height());
  concurrentPerform(sources.size() * height, [&](std::size_t job) {
    const std::size_t k = job / height;
    const std::size_t row = job % height;
    reduceRow(*sources[k], boxes, row, reduced[k].row(static_cast<int>(row)));
  });
  for (std::size_t k = 0; k < sources.size(); ++k) {
    rasters[sources[k]] = std::make_shared<const TileSet>(TileSet::from(reduced[k]));
  }
  replaceRasters(plan, rasters);
}

}  // namespace

TileGrid previewGrid(const TileGrid& canvas, int maxSide) {
  const double factor =
      static_cast<double>(maxSide) / static_cast<double>(std::max(canvas.width(), canvas.height()));
  if (factor >= 1) return canvas;
  return TileGrid(std::max<std::int64_t>(1, static_cast<std::int64_t>(canvas.width() * factor)),
                  std::max<std::int64_t>(1, static_cast<std::int64_t>(canvas.height() * factor)));
}

std::optional<Image> renderPreview(std::span<const LumatelLayer> layers, const TileGrid& grid,
                                   RenderCache& cache, int maxSide) {
  std::vector<PlanNode> plan = LumatelRenderer::plan(layers, grid, cache);
  const TileGrid small = previewGrid(grid, maxSide);
  if (small.width() != grid.width() || small.height() != grid.height()) {
    reducePlan(plan, grid, small);
  }
  return LumatelRenderer::flatten(plan, small).makeCGImage();
}

}  // namespace lumatel::LumatelFile
