// The outline of a shape, its raster, and the drawing into a tile grid that shapes and text
// share.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/document/VectorRender.h"
#include "engine/paint/TileParts.h"

namespace lumatel::VectorRender {
namespace {

// The rasteriser works in fixed-point device coordinates: outlines reaching further from the
// origin than four times the largest canvas side, and strokes wider than that, are not drawn.
constexpr double kMaxShapeReach = 4 * 1'048'576;

constexpr double kStarInnerRatio = 0.45;
constexpr double kArrowShaftHalf = 0.18;  // of the box height: the shaft is 0.36 thick
constexpr double kArrowHead = 0.35;       // of the box width

bool allFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool isFinite(const RectF& r) {
  return allFinite({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

RectF grown(const RectF& r, double by) {
  return RectF(r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by);
}

// n corners on the ellipse inscribed in the box, the first at the top centre, clockwise; with
// an inner ratio, every second point is drawn in to that fraction of the ellipse.
Path ring(const RectF& box, int points, double innerRatio) {
  const double midX = box.minX() + box.width() / 2, midY = box.minY() + box.height() / 2;
  std::vector<PointF> corners(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const double a = 2 * std::numbers::pi * i / points - std::numbers::pi / 2;
    const double f = i % 2 == 0 ? 1 : innerRatio;
    corners[static_cast<std::size_t>(i)] = {midX + f * std::cos(a) * box.width() / 2,
                                            midY + f * std::sin(a) * box.height() / 2};
  }
  Path path;
  path.addLines(corners);
  return path;
}

Path arrow(const RectF& box) {
  const double minX = box.minX(), maxX = box.maxX(), minY = box.minY(), maxY = box.maxY();
  const double midY = minY + box.height() / 2;
  const double t = kArrowShaftHalf * box.height(), k = kArrowHead * box.width();
  const PointF points[] = {{minX, midY - t}, {maxX - k, midY - t}, {maxX - k, minY}, {maxX, midY},
                           {maxX - k, maxY}, {maxX - k, midY + t}, {minX, midY + t}};
  Path path;
  path.addLines(points);
  return path;
}

Path outline(const ShapeSpec& spec, const RectF& box) {
  const int corners = std::clamp(spec.sides, 3, 64);
  switch (spec.kind) {
    case ShapeKind::rectangle:
      return Path::rect(box);
    case ShapeKind::roundedRectangle: {
      const double limit = std::min(box.width(), box.height()) / 2;
      const double r = spec.cornerRadius > 0 ? std::min(spec.cornerRadius, limit) : 0;
      return Path::roundedRect(box, r, r);
    }
    case ShapeKind::ellipse:
      return Path::ellipse(box);
    case ShapeKind::line: {
      // The segment keeps the direction the signs of w and h give.
      Path path;
      path.moveTo({spec.x, spec.y});
      path.lineTo({spec.x + spec.w, spec.y + spec.h});
      return path;
    }
    case ShapeKind::polygon:
      return ring(box, corners, 1);
    case ShapeKind::star:
      return ring(box, 2 * corners, kStarInnerRatio);
    case ShapeKind::arrow:
      break;
  }
  return arrow(box);
}

// Copies the region's pixels into fresh tiles; tiles whose part holds no visible pixel stay
// absent.
void cutIntoTiles(const RGBABuffer& buffer, const IRect& region, TileSet& into) {
  forEachTilePart(into.grid(), region, [&](std::size_t, int index, const IRect& part) {
    const auto source = [&](std::int64_t y) {
      return buffer.row(static_cast<int>(y - region.y)) + (part.x - region.x) * 4;
    };
    bool visible = false;
    for (std::int64_t y = part.y; y < part.maxY() && !visible; ++y) {
      visible = !alphaIsZero(source(y), static_cast<std::size_t>(part.w));
    }
    if (!visible) return;
    const IRect tileRect = into.grid().rect(index);
    const bool whole = part.w == kTileSize && part.h == kTileSize;
    auto tile = whole ? std::make_shared<Tile>(Tile::Uninitialized{}) : std::make_shared<Tile>();
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      std::memcpy(tile->pixels() + tileOffset(tileRect, part.x, y), source(y),
                  static_cast<std::size_t>(part.w) * 4);
    }
    into.setTile(index, std::move(tile));
  });
}

}  // namespace

Path path(const ShapeSpec& spec) {
  if (!allFinite({spec.x, spec.y, spec.w, spec.h, spec.rotation})) return Path();
  const RectF box = RectF(spec.x, spec.y, spec.w, spec.h).standardized();
  if (!allFinite({box.maxX(), box.maxY(), box.minX() + box.width() / 2})) return Path();
  Path shape = outline(spec, box);
  if (spec.rotation != 0) {
    const double midX = box.minX() + box.width() / 2, midY = box.minY() + box.height() / 2;
    const AffineTransform turn =
        AffineTransform::translation(-midX, -midY)
            .concatenating(AffineTransform::rotation(spec.rotation * std::numbers::pi / 180))
            .concatenating(AffineTransform::translation(midX, midY));
    shape = shape.transformed(turn);
  }
  const RectF bounds = shape.boundingBox();
  if (!isFinite(bounds) || std::fabs(bounds.minX()) > kMaxShapeReach ||
      std::fabs(bounds.minY()) > kMaxShapeReach || std::fabs(bounds.maxX()) > kMaxShapeReach ||
      std::fabs(bounds.maxY()) > kMaxShapeReach) {
    return Path();
  }
  return shape;
}

TileSet shape(const ShapeSpec& spec, const TileGrid& grid) {
  const Path shapeOutline = path(spec);
  const double width =
      spec.strokeWidth > 0 && spec.strokeWidth <= kMaxShapeReach ? spec.strokeWidth : 0;
  const bool fills = spec.fillEnabled && spec.kind != ShapeKind::line;
  const bool strokes = (spec.strokeEnabled || spec.kind == ShapeKind::line) && width > 0;
  if (shapeOutline.isEmpty() || (!fills && !strokes)) return TileSet(grid);
  const RectF covering = grown(shapeOutline.boundingBox(), width + 2);
  return drawIntoGrid(grid, covering, [&](BitmapContext& context) {
    if (fills) {
      context.setFillColor(spec.fillColor.cgColor());
      context.addPath(shapeOutline);
      context.fillPath();
    }
    if (strokes) {
      // A line with its stroke off is drawn in its fill colour.
      context.setStrokeColor((spec.strokeEnabled ? spec.strokeColor : spec.fillColor).cgColor());
      context.setLineWidth(width);
      context.setLineJoin(LineJoin::round);
      context.setLineCap(LineCap::round);
      context.addPath(shapeOutline);
      context.strokePath();
    }
  });
}

TileSet drawIntoGrid(const TileGrid& grid, const RectF& covering, const DrawingFunction& draw) {
  TileSet tiles(grid);
  if (!isFinite(covering)) return tiles;
  const IRect region =
      IRect::covering(grown(covering, 2)).intersection(IRect{0, 0, grid.width(), grid.height()});
  if (region.isEmpty()) return tiles;
  RGBABuffer buffer(region.w, region.h);
  {
    const std::unique_ptr<BitmapContext> context = buffer.makeContext();
    if (!context) return tiles;
    // Canvas coordinates: buffer pixel (i, j) holds canvas pixel (region x + i, region y + j).
    context->translateBy(0, static_cast<double>(region.h));
    context->scaleBy(1, -1);
    context->translateBy(-static_cast<double>(region.x), -static_cast<double>(region.y));
    context->setShouldAntialias(true);
    context->setAllowsFontSmoothing(false);
    draw(*context);
  }
  cutIntoTiles(buffer, region, tiles);
  return tiles;
}

}  // namespace lumatel::VectorRender
