// The painting document's canvas operations: resampling the picture, resizing the canvas around
// an anchor, cropping, quarter turns and mirroring, all through one reshape that rebuilds every
// layer on the new grid from its picture placed by a transform.
#include <algorithm>
#include <cmath>

#include "engine/paint/CanvasReshape.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

// Builds the complete new layer list beside the old one and swaps it in at the end, so an
// exception while placing leaves the document as it was. Name, id and settings carry over to each
// replacement.
void OmbrelDocument::reshape(std::int64_t width, std::int64_t height, bool smooth,
                             const AffineTransform& placement) {
  const TileGrid grid(std::max<std::int64_t>(width, 1), std::max<std::int64_t>(height, 1));
  std::vector<LayerPtr> replacements;
  replacements.reserve(layers_.size());
  for (const LayerPtr& layer : layers_) {
    auto replacement = std::make_shared<Layer>(layer->name, grid, layer->id());
    replacement->settings() = layer->settings();
    replacements.push_back(std::move(replacement));
  }
  std::vector<std::vector<TilePtr>> rasters;
  rasters.reserve(layers_.size());
  for (const LayerPtr& layer : layers_) rasters.push_back(layer->tiles());
  // Needs the old grid_ to read the old tiles, so grid_ may change only after this call.
  std::vector<std::vector<TilePtr>> placed = placedRasters(rasters, grid_, grid, smooth, placement);
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    replacements[i]->setTiles(std::move(placed[i]));
  }
  layers_ = std::move(replacements);
  grid_ = grid;
  // The selection's mask has the old canvas size. Layers, grid and selection are all settled
  // before the callback runs, so it sees the new state.
  selection_.reset();
  if (onGridChange_) onGridChange_();
  markAllDirty();
}

void OmbrelDocument::drawUpright(BitmapContext& context, const Image& image, const RectF& rect) {
  context.saveGState();
  // Maps image y to maxY - y: for a rect from y 10 to 30, image y 0 lands at 30 and y 20 at 10.
  context.translateBy(rect.minX(), rect.maxY());
  context.scaleBy(1, -1);
  context.drawImage(image, RectF(0, 0, rect.width(), rect.height()));
  context.restoreGState();
}

void OmbrelDocument::resizeImage(std::int64_t width, std::int64_t height) {
  // A side below 1 is drawn at the one pixel the canvas keeps.
  const double w = static_cast<double>(std::max<std::int64_t>(width, 1));
  const double h = static_cast<double>(std::max<std::int64_t>(height, 1));
  reshape(width, height, true, AffineTransform::scale(w / this->width(), h / this->height()));
}

void OmbrelDocument::resizeCanvas(std::int64_t width, std::int64_t height, double anchorX,
                                  double anchorY) {
  reshape(width, height, false,
          AffineTransform::translation(anchoredShift(width, this->width(), anchorX),
                                       anchoredShift(height, this->height(), anchorY)));
}

void OmbrelDocument::cropTo(const IRect& rect) {
  // Parts outside the canvas are cut off: x -5 with width 20 becomes x 0 with width 15. With no
  // overlap nothing changes, the selection included.
  const IRect c = IRect{0, 0, width(), height()}.intersection(rect);
  if (c.w <= 0 || c.h <= 0) return;
  reshape(c.w, c.h, false,
          AffineTransform::translation(-static_cast<double>(c.x), -static_cast<double>(c.y)));
}

void OmbrelDocument::rotate(int quarterTurns) {
  // Reduces any count to 0 ... 3, negative ones too: 5 becomes 1 and -1 becomes 3. Odd turns swap
  // the sides, 300 x 200 becoming 200 x 300.
  const int q = quarterTurns & 3;
  if (q == 0) return;
  const std::int64_t newWidth = q % 2 == 1 ? height() : width();
  const std::int64_t newHeight = q % 2 == 1 ? width() : height();
  reshape(newWidth, newHeight, false, quarterTurnPlacement(q, width(), height()));
}

void OmbrelDocument::flipCanvas(bool horizontal) {
  // The size stays, yet going through reshape still drops the selection and calls onGridChange_.
  reshape(width(), height(), false, flipPlacement(horizontal, width(), height()));
}

}  // namespace lumatel
