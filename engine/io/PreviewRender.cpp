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

// The raster averaged down to the small grid: each pixel the mean of the canvas box it covers,
// absent tiles counting as transparent. Premultiplied colour stays at most its alpha.
RenderCache::Raster reduced(const TileSet& source, const TileGrid& small) {
  const TileGrid& grid = source.grid();
  const std::int64_t width = small.width();
  const std::int64_t height = small.height();
  const std::vector<std::int64_t> columns = boxStarts(grid.width(), width);
  const std::vector<std::int64_t> rows = boxStarts(grid.height(), height);
  std::vector<std::uint32_t> columnOf(static_cast<std::size_t>(grid.width()));
  for (std::int64_t x = 0, column = 0; x < grid.width(); ++x) {
    while (x >= columns[static_cast<std::size_t>(column) + 1]) ++column;
    columnOf[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(column);
  }
  RGBABuffer out(static_cast<int>(width), static_cast<int>(height));
  concurrentPerform(static_cast<std::size_t>(height), [&](std::size_t row) {
    const std::int64_t y0 = rows[row];
    const std::int64_t y1 = rows[row + 1];
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 4);
    for (std::int64_t y = y0; y < y1; ++y) {
      const int tileRow = static_cast<int>(y >> kTileShift);
      for (int col = 0; col < grid.cols(); ++col) {
        const TilePtr& tile = source.tile(tileRow * grid.cols() + col);
        if (!tile) continue;
        const std::uint8_t* pixels = tile->row(static_cast<int>(y & (kTileSize - 1)));
        const std::int64_t x0 = std::int64_t{col} << kTileShift;
        const std::int64_t x1 = std::min<std::int64_t>(grid.width(), x0 + kTileSize);
        for (std::int64_t x = x0; x < x1; ++x, pixels += 4) {
          std::uint32_t* sum = sums.data() + columnOf[static_cast<std::size_t>(x)] * 4;
          sum[0] += pixels[0];
          sum[1] += pixels[1];
          sum[2] += pixels[2];
          sum[3] += pixels[3];
        }
      }
    }
    std::uint8_t* target = out.row(static_cast<int>(row));
    for (std::int64_t column = 0; column < width; ++column) {
      const auto count = static_cast<std::uint32_t>((columns[static_cast<std::size_t>(column) + 1] -
                                                     columns[static_cast<std::size_t>(column)]) *
                                                    (y1 - y0));
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t sum = sums[static_cast<std::size_t>(column) * 4 + k];
        target[column * 4 + k] = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  });
  return std::make_shared<const TileSet>(TileSet::from(out));
}

// The plan with every raster reduced to the small grid; a raster shared by several nodes is
// reduced once.
class PlanReducer {
 public:
  explicit PlanReducer(const TileGrid& small) : small_(small) {}

  void reduce(std::vector<PlanNode>& nodes) {
    for (PlanNode& node : nodes) {
      for (RenderCache::Raster* raster : {&node.raster, &node.mask, &node.under}) {
        if (*raster) *raster = reducedOnce(*raster);
      }
      reduce(node.children);
    }
  }

 private:
  RenderCache::Raster reducedOnce(const RenderCache::Raster& raster) {
    RenderCache::Raster& done = done_[raster.get()];
    if (!done) done = reduced(*raster, small_);
    return done;
  }

  TileGrid small_;
  std::map<const TileSet*, RenderCache::Raster> done_;
};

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
    PlanReducer(small).reduce(plan);
  }
  return LumatelRenderer::flatten(plan, small).makeCGImage();
}

}  // namespace lumatel::LumatelFile
