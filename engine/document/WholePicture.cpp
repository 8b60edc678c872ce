// The renderer's whole-picture services: flattened pictures, canvas tile images, single pixels
// and layer and mask thumbnails, each from one plan built on the calling thread.
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/TileSchedule.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/TileRender.h"

namespace lumatel::LumatelRenderer {
namespace {

// The plan's tiles as the whole-picture schedules render them.
auto rowsOf(std::span<const PlanNode> plan) {
  return [plan](int index, std::uint8_t* out, std::size_t stride, int rows) {
    tilerender::renderRows(plan, index, 0, rows, out, stride);
  };
}

// The plan of the document's own tree. Entries of layers that left the tree are dropped first,
// so their rasters do not outlive them.
std::vector<PlanNode> livePlan(const LumatelDocument& document) {
  document.pruneCache();
  return plan(document.layers(), document.grid(), document.cache());
}

// Where a thumbnail pixel samples the canvas: nearest neighbour at pixel centres.
struct ThumbnailSampling {
  int width = 1;
  int height = 1;
  double scale = 1;
  int canvasWidth = 1;
  int canvasHeight = 1;

  ThumbnailSampling(const TileGrid& grid, int maxSide)
      : canvasWidth(grid.width()), canvasHeight(grid.height()) {
    scale = static_cast<double>(maxSide) / std::max(canvasWidth, canvasHeight);
    width = std::max(1, static_cast<int>(canvasWidth * scale));
    height = std::max(1, static_cast<int>(canvasHeight * scale));
  }
  int sourceX(int tx) const {
    return std::min(canvasWidth - 1, static_cast<int>((tx + 0.5) / scale));
  }
  int sourceY(int ty) const {
    return std::min(canvasHeight - 1, static_cast<int>((ty + 0.5) / scale));
  }

  // A picture of the thumbnail's size whose pixel (tx, ty) is sample(x, y) at its source pixel.
  template <class Sample>
  std::optional<Image> image(Sample&& sample) const {
    RGBABuffer out(width, height);
    for (int ty = 0; ty < height; ++ty) {
      std::uint8_t* row = out.row(ty);
      const int sy = sourceY(ty);
      for (int tx = 0; tx < width; ++tx) {
        const RGBA8 p = sample(sourceX(tx), sy);
        std::memcpy(row + tx * 4, p.data(), 4);
      }
    }
    return out.makeCGImage();
  }
};

}  // namespace

RGBABuffer flatten(std::span<const PlanNode> plan, const TileGrid& grid) {
  return tileschedule::flatten(grid, rowsOf(plan));
}

RGBABuffer flatten(const LumatelDocument& document) {
  return flatten(livePlan(document), document.grid());
}

RGBABuffer flatten(std::span<const LumatelLayer> layers, const LumatelDocument& document) {
  return flatten(plan(layers, document.grid(), document.cache()), document.grid());
}

std::map<int, Image> tileImages(const LumatelDocument& document, std::span<const int> tiles) {
  const TileGrid& grid = document.grid();
  std::vector<int> indices;
  indices.reserve(tiles.size());
  for (int index : tiles) {
    if (index >= 0 && index < grid.count()) indices.push_back(index);
  }
  if (indices.empty()) return {};
  const std::vector<PlanNode> nodes = livePlan(document);
  return tileschedule::images(indices, grid, rowsOf(nodes));
}

RGBA8 pixel(const LumatelDocument& document, std::int64_t x, std::int64_t y) {
  const TileGrid& grid = document.grid();
  if (x < 0 || y < 0 || x >= grid.width() || y >= grid.height()) return {0, 0, 0, 0};
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  // Only the pixel's row of its tile is rendered.
  std::uint8_t row[kTileRowBytes];
  tilerender::renderRows(livePlan(document), grid.index(px, py), py % kTileSize, 1, row,
                         kTileRowBytes);
  const std::uint8_t* p = row + (px % kTileSize) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::optional<Image> thumbnail(const LumatelLayer& layer, const LumatelDocument& document,
                               int maxSide) {
  if (maxSide < 1 || layer.isAdjustment()) return std::nullopt;
  const ThumbnailSampling sampling(document.grid(), maxSide);
  if (layer.isGroup()) {
    const RGBABuffer children = flatten(layer.children, document);
    return sampling.image([&](int x, int y) { return children.pixel(x, y); });
  }
  const RenderCache::Raster raster = contentRaster(layer, document.grid(), document.cache());
  if (!raster) return std::nullopt;
  return sampling.image([&](int x, int y) { return raster->pixel(x, y); });
}

std::optional<Image> maskThumbnail(const LumatelLayer& layer, const LumatelDocument& document,
                                   int maxSide) {
  if (maxSide < 1 || !layer.mask) return std::nullopt;
  const ThumbnailSampling sampling(document.grid(), maxSide);
  const TileSet& mask = *layer.mask;
  return sampling.image([&](int x, int y) -> RGBA8 {
    // Outside the mask's own grid nothing is hidden.
    const auto v = static_cast<std::uint8_t>(255 - mask.alpha(x, y));
    return {v, v, v, 255};
  });
}

}  // namespace lumatel::LumatelRenderer
