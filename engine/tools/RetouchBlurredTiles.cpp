#include "engine/tools/RetouchBlurredTiles.h"

#include <algorithm>
#include <cstring>

#include "engine/core/LumatelCI.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {

namespace {

// Tiles are blurred in blocks one tile high and this many tiles wide: wide enough for the blur
// kernels to run near their best speed per pixel, narrow enough that a dab far from the
// canvas's left edge does not wait for the whole row.
constexpr int kBlockTiles = 8;

}  // namespace

RetouchBlurredTiles::RetouchBlurredTiles(TileSet raster, double sigma)
    : raster_(std::move(raster)),
      sigma_(sigma),
      reach_(gaussianBlurReach(sigma)),
      blocksAcross_((raster_.grid().cols() + kBlockTiles - 1) / kBlockTiles),
      tiles_(static_cast<std::size_t>(raster_.grid().count())),
      blocksDone_(
          static_cast<std::size_t>(raster_.grid().rows()) * static_cast<std::size_t>(blocksAcross_),
          false) {}

void RetouchBlurredTiles::prepare(const IRect& rect) {
  const TileGrid& grid = raster_.grid();
  const TileGrid::Span span = grid.span(rect);
  if (span.count() == 0) return;
  const int block0 = span.col0 / kBlockTiles;
  const int block1 = (span.col0 + span.cols - 1) / kBlockTiles;
  const auto done = [&](int row, int block) {
    return blocksDone_[static_cast<std::size_t>(row) * blocksAcross_ + block];
  };
  // The rows and blocks still to blur, as one box of blocks.
  int rowFrom = grid.rows(), rowTo = -1, blockFrom = blocksAcross_, blockTo = -1;
  for (int row = span.row0; row < span.row0 + span.rows; ++row) {
    for (int block = block0; block <= block1; ++block) {
      if (done(row, block)) continue;
      rowFrom = std::min(rowFrom, row), rowTo = std::max(rowTo, row);
      blockFrom = std::min(blockFrom, block), blockTo = std::max(blockTo, block);
    }
  }
  if (rowTo < 0) return;
  // The blur of the region reaches into the box exactly as the whole canvas's would; where the
  // region stops at the canvas edge, clamping repeats the same edge pixels.
  const IRect canvas{0, 0, grid.width(), grid.height()};
  const IRect box = canvas.intersection(
      IRect{std::int64_t{blockFrom} * kBlockTiles * kTileSize, std::int64_t{rowFrom} * kTileSize,
            std::int64_t{blockTo - blockFrom + 1} * kBlockTiles * kTileSize,
            std::int64_t{rowTo - rowFrom + 1} * kTileSize});
  const IRect region = box.insetBy(-reach_).intersection(canvas);
  const RGBABuffer around = raster_.region(region);
  const int w = around.width(), h = around.height();
  const FxImage image = LumatelCI::image(around);
  const RGBABuffer blurred = LumatelCI::render(
      gaussianBlur(image.clampedToExtent(), sigma_).cropped(image.extent()), w, h);
  grid.forEachTile(box, [&](int index) {
    std::unique_ptr<Tile>& slot = tiles_[static_cast<std::size_t>(index)];
    if (slot) return;  // blurred before, alike
    slot = std::make_unique<Tile>();
    const IRect part = grid.rect(index);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      std::memcpy(slot->row(static_cast<int>(y - part.y)),
                  blurred.row(static_cast<int>(y - region.y)) + (part.x - region.x) * 4,
                  static_cast<std::size_t>(part.w) * 4);
    }
  });
  for (int row = rowFrom; row <= rowTo; ++row) {
    for (int block = blockFrom; block <= blockTo; ++block) {
      blocksDone_[static_cast<std::size_t>(row) * blocksAcross_ + block] = true;
    }
  }
}

}  // namespace lumatel
