// The painting document's canvas operations: resampling the picture, resizing the canvas around
// an anchor, cropping, quarter turns and mirroring, all through one reshape that rebuilds every
// layer on the new grid from its picture placed by a transform.
#include <algorithm>
#include <cmath>

#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/TileMove.h"

namespace lumatel {
namespace {

// Offsets beyond any canvas side leave nothing of the picture; clamping them keeps the
// conversions defined.
constexpr double kLargestShift = double{1 << 30} * 4;

// round(v) with halves away from zero, within ±kLargestShift; NaN gives 0.
double roundedShift(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? 0.0 : std::copysign(kLargestShift, v);
  return std::clamp(std::round(v), -kLargestShift, kLargestShift);
}

// Exact rotations by q quarter turns, clockwise on a canvas whose y runs downward.
AffineTransform quarterTurn(int q) {
  switch (q) {
    case 1:
      return {0, 1, -1, 0, 0, 0};
    case 2:
      return {-1, 0, 0, -1, 0, 0};
    case 3:
      return {0, -1, 1, 0, 0, 0};
    default:
      return AffineTransform::identity();
  }
}

// The layer's picture drawn through the placement into a new canvas-sized buffer; a picture that
// cannot be made or drawn leaves the buffer transparent.
RGBABuffer drawnPicture(const Layer& layer, int width, int height, bool smooth,
                        const AffineTransform& placement) {
  RGBABuffer out(width, height);
  std::optional<Image> image;
  {
    const RGBABuffer picture = layer.toBuffer();
    image = picture.makeCGImage();
  }
  if (!image) return out;
  const std::unique_ptr<BitmapContext> context = out.makeContext();
  if (!context) return out;
  context->setInterpolationQuality(smooth ? InterpolationQuality::high
                                          : InterpolationQuality::none);
  context->translateBy(0, height);
  context->scaleBy(1, -1);
  context->concatCTM(placement);
  OmbrelDocument::drawUpright(*context, *image, RectF(0, 0, image->width(), image->height()));
  return out;
}

}  // namespace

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
  if (const std::optional<PixelMapping> mapping = pixelMapping(placement)) {
    std::vector<std::vector<TilePtr>> rasters;
    rasters.reserve(layers_.size());
    for (const LayerPtr& layer : layers_) rasters.push_back(layer->tiles());
    std::vector<std::vector<TilePtr>> moved = movedTiles(rasters, grid_, grid, *mapping);
    for (std::size_t i = 0; i < replacements.size(); ++i) {
      replacements[i]->setTiles(std::move(moved[i]));
    }
  } else {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
      if (layers_[i]->isEmpty()) continue;
      replacements[i]->load(
          drawnPicture(*layers_[i], grid.width(), grid.height(), smooth, placement));
    }
  }
  layers_ = std::move(replacements);
  grid_ = grid;
  selection_.reset();
  if (onGridChange_) onGridChange_();
  markAllDirty();
}

void OmbrelDocument::drawUpright(BitmapContext& context, const Image& image, const RectF& rect) {
  context.saveGState();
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
  const double dx = roundedShift((static_cast<double>(width) - this->width()) * anchorX);
  const double dy = roundedShift((static_cast<double>(height) - this->height()) * anchorY);
  reshape(width, height, false, AffineTransform::translation(dx, dy));
}

void OmbrelDocument::cropTo(const IRect& rect) {
  const IRect c = IRect{0, 0, width(), height()}.intersection(rect);
  if (c.w <= 0 || c.h <= 0) return;
  reshape(c.w, c.h, false,
          AffineTransform::translation(-static_cast<double>(c.x), -static_cast<double>(c.y)));
}

void OmbrelDocument::rotate(int quarterTurns) {
  const int q = quarterTurns & 3;
  if (q == 0) return;
  const double oldWidth = width(), oldHeight = height();
  const double newWidth = q % 2 == 1 ? oldHeight : oldWidth;
  const double newHeight = q % 2 == 1 ? oldWidth : oldHeight;
  // About the centres: the old one to the origin, the turn, the origin to the new centre. With
  // odd sides the half pixels of the two centres cancel.
  const AffineTransform placement =
      AffineTransform::translation(-oldWidth / 2, -oldHeight / 2)
          .concatenating(quarterTurn(q))
          .concatenating(AffineTransform::translation(newWidth / 2, newHeight / 2));
  reshape(static_cast<std::int64_t>(newWidth), static_cast<std::int64_t>(newHeight), false,
          placement);
}

void OmbrelDocument::flipCanvas(bool horizontal) {
  const double w = width(), h = height();
  reshape(width(), height(), false,
          horizontal ? AffineTransform{-1, 0, 0, 1, w, 0} : AffineTransform{1, 0, 0, -1, 0, h});
}

}  // namespace lumatel
