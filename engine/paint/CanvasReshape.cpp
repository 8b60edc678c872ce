#include "engine/paint/CanvasReshape.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/TileSet.h"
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

// The raster's picture drawn through the placement into a new buffer of the grid's size; a
// picture that cannot be made or drawn leaves the buffer transparent.
RGBABuffer drawnPicture(const TileSet& raster, const TileGrid& to, bool smooth,
                        const AffineTransform& placement) {
  RGBABuffer out(to.width(), to.height());
  std::optional<Image> image;
  {
    const RGBABuffer picture = raster.toBuffer();
    image = picture.makeCGImage();
  }
  if (!image) return out;
  const std::unique_ptr<BitmapContext> context = out.makeContext();
  if (!context) return out;
  context->setInterpolationQuality(smooth ? InterpolationQuality::high
                                          : InterpolationQuality::none);
  context->translateBy(0, to.height());
  context->scaleBy(1, -1);
  context->concatCTM(placement);
  OmbrelDocument::drawUpright(*context, *image, RectF(0, 0, image->width(), image->height()));
  return out;
}

}  // namespace

double anchoredShift(std::int64_t newSide, std::int64_t oldSide, double anchor) {
  return roundedShift((static_cast<double>(newSide) - static_cast<double>(oldSide)) * anchor);
}

AffineTransform quarterTurnPlacement(int q, double width, double height) {
  const double newWidth = q % 2 == 1 ? height : width;
  const double newHeight = q % 2 == 1 ? width : height;
  // About the centres: the old one to the origin, the turn, the origin to the new centre. With
  // odd sides the half pixels of the two centres cancel.
  return AffineTransform::translation(-width / 2, -height / 2)
      .concatenating(quarterTurn(q))
      .concatenating(AffineTransform::translation(newWidth / 2, newHeight / 2));
}

AffineTransform flipPlacement(bool horizontal, double width, double height) {
  return horizontal ? AffineTransform{-1, 0, 0, 1, width, 0}
                    : AffineTransform{1, 0, 0, -1, 0, height};
}

std::vector<std::vector<TilePtr>> placedRasters(std::span<const std::vector<TilePtr>> rasters,
                                                const TileGrid& from, const TileGrid& to,
                                                bool smooth, const AffineTransform& placement) {
  if (const std::optional<PixelMapping> mapping = pixelMapping(placement)) {
    return movedTiles(rasters, from, to, *mapping);
  }
  std::vector<std::vector<TilePtr>> placed;
  placed.reserve(rasters.size());
  for (const std::vector<TilePtr>& tiles : rasters) {
    const TileSet raster(from, tiles);
    TileSet result(to);
    if (!raster.isEmpty()) result.load(drawnPicture(raster, to, smooth, placement));
    placed.push_back(result.tiles());
  }
  return placed;
}

}  // namespace lumatel
