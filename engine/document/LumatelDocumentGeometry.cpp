// The layered document's image and canvas geometry: Image Size, Canvas Size, crop, quarter
// turns and mirroring, all through one rebuild of every raster on the new grid.
#include <algorithm>
#include <utility>

#include "engine/document/LumatelDocument.h"
#include "engine/paint/CanvasReshape.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Every raster of the tree (pixels, then mask, of each layer before its children), visited in
// one fixed order so that the rebuilt ones can be handed back in the same order.
template <class Layers, class Visit>
void forEachRaster(Layers& layers, Visit&& visit) {
  for (auto& layer : layers) {
    visit(layer.pixels);
    visit(layer.mask);
    forEachRaster(layer.children, visit);
  }
}

template <class Layers, class Visit>
void forEachLayer(Layers& layers, Visit&& visit) {
  for (auto& layer : layers) {
    visit(layer);
    forEachLayer(layer.children, visit);
  }
}

std::int64_t atLeastOne(std::int64_t side) { return std::max<std::int64_t>(side, 1); }

}  // namespace

void LumatelDocument::regrid(std::int64_t width, std::int64_t height, bool smooth,
                             const AffineTransform& placement,
                             const std::function<void(LumatelLayer&)>& vector) {
  // Throws for a size beyond the pixel limits before anything changes.
  const TileGrid grid(atLeastOne(width), atLeastOne(height));
  std::vector<std::vector<TilePtr>> rasters;
  forEachRaster(std::as_const(layers_), [&](const std::optional<TileSet>& raster) {
    // A raster of another grid (a damaged file) cannot be placed: it comes back empty.
    if (raster && raster->grid() == grid_) {
      rasters.push_back(raster->tiles());
    } else if (raster) {
      rasters.push_back(TileSet(grid_).tiles());
    }
  });
  std::vector<std::vector<TilePtr>> placed = placedRasters(rasters, grid_, grid, smooth, placement);
  std::size_t next = 0;
  std::vector<TileSet> replaced;
  replaced.reserve(placed.size());
  forEachRaster(layers_, [&](std::optional<TileSet>& raster) {
    if (!raster) return;
    replaced.push_back(std::exchange(*raster, TileSet(grid, std::move(placed[next++]))));
  });
  // The old tiles no history state keeps are released here, in parallel: freeing thousands of
  // tiles one after another would take about as long as moving them did.
  concurrentPerform(replaced.size(), [&](std::size_t i) { replaced[i] = TileSet(); });
  forEachLayer(layers_, [&](LumatelLayer& layer) {
    if (layer.isVector() && vector) vector(layer);
    layer.bumpVersion();
  });
  grid_ = grid;
  selection_.reset();
  if (onGridChange_) onGridChange_();
  markAllDirty();
}

void LumatelDocument::resizeImage(std::int64_t width, std::int64_t height) {
  const double w = static_cast<double>(atLeastOne(width));
  const double h = static_cast<double>(atLeastOne(height));
  const double sx = w / this->width(), sy = h / this->height(), s = (sx + sy) * 0.5;
  regrid(width, height, true, AffineTransform::scale(sx, sy), [&](LumatelLayer& layer) {
    if (layer.text) {
      layer.text->size *= s;
      // Spacing scales with the glyphs, so wrapped text keeps its lines.
      layer.text->tracking *= s;
      layer.text->x *= sx;
      layer.text->y *= sy;
      layer.text->boxWidth *= sx;
    }
    if (layer.shape) {
      layer.shape->x *= sx;
      layer.shape->w *= sx;
      layer.shape->y *= sy;
      layer.shape->h *= sy;
      layer.shape->cornerRadius *= s;
      layer.shape->strokeWidth *= s;
    }
    if (layer.fill) layer.fill->scale *= s;
  });
}

namespace {

// Text and shape settings follow the picture when it moves by (dx, dy).
std::function<void(LumatelLayer&)> movedBy(double dx, double dy) {
  return [dx, dy](LumatelLayer& layer) {
    if (layer.text) {
      layer.text->x += dx;
      layer.text->y += dy;
    }
    if (layer.shape) {
      layer.shape->x += dx;
      layer.shape->y += dy;
    }
  };
}

}  // namespace

void LumatelDocument::resizeCanvas(std::int64_t width, std::int64_t height, double anchorX,
                                   double anchorY) {
  const double dx = anchoredShift(atLeastOne(width), this->width(), anchorX);
  const double dy = anchoredShift(atLeastOne(height), this->height(), anchorY);
  regrid(width, height, false, AffineTransform::translation(dx, dy), movedBy(dx, dy));
}

void LumatelDocument::crop(const IRect& rect) {
  const IRect r = IRect{0, 0, width(), height()}.intersection(rect);
  if (r.isEmpty()) return;
  const double dx = -static_cast<double>(r.x), dy = -static_cast<double>(r.y);
  regrid(r.w, r.h, false, AffineTransform::translation(dx, dy), movedBy(dx, dy));
}

void LumatelDocument::rotate(std::int64_t quarterTurns) {
  // Two's complement: the most negative count too gives 0...3 without overflow.
  const int q = static_cast<int>(quarterTurns & 3);
  if (q == 0) return;
  rasterizeAllVector();
  const std::int64_t w = width(), h = height();
  regrid(q % 2 == 1 ? h : w, q % 2 == 1 ? w : h, false, quarterTurnPlacement(q, w, h));
}

void LumatelDocument::flip(bool horizontal) {
  rasterizeAllVector();
  regrid(width(), height(), false, flipPlacement(horizontal, width(), height()));
}

void LumatelDocument::rasterizeAllVector() {
  for (const LumatelLayer& layer : allLayers()) {
    if (layer.isVector()) rasterize(layer.id);
  }
}

}  // namespace lumatel
