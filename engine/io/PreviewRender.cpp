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
// absent tiles counting as transparent. Premultiplied colour stays at most its alpha. Each output
// row first adds up its box's canvas rows byte by byte (a loop the compiler vectorises), then
// sums each box's columns of that.
RenderCache::Raster reduced(const TileSet& source, const TileGrid& small) {
  const TileGrid& grid = source.grid();
  const std::int64_t width = small.width();
  const std::int64_t height = small.height();
  const std::vector<std::int64_t> columns = boxStarts(grid.width(), width);
  const std::vector<std::int64_t> rows = boxStarts(grid.height(), height);
  const auto rowBytes = static_cast<std::size_t>(grid.width()) * 4;
  RGBABuffer out(static_cast<int>(width), static_cast<int>(height));
  concurrentPerform(static_cast<std::size_t>(height), [&](std::size_t row) {
    const std::int64_t y0 = rows[row];
    const std::int64_t y1 = rows[row + 1];
    // Rows are added in 16 bits, up to 257 at a time (257 x 255 fits), then into 32.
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
          for (std::size_t k = 0; k < count; ++k)
            sums[k] = static_cast<std::uint16_t>(sums[k] + bytes[k]);
        }
      }
      for (std::size_t k = 0; k < rowBytes; ++k) added[k] += chunk[k];
    }
    std::uint8_t* target = out.row(static_cast<int>(row));
    for (std::int64_t column = 0; column < width; ++column) {
      const std::int64_t x0 = columns[static_cast<std::size_t>(column)];
      const std::int64_t x1 = columns[static_cast<std::size_t>(column) + 1];
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (std::int64_t x = x0; x < x1; ++x) {
        for (int k = 0; k < 4; ++k) sum[k] += added[static_cast<std::size_t>(x) * 4 + k];
      }
      const auto count = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
      for (int k = 0; k < 4; ++k) {
        target[column * 4 + k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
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
