// The painting document's area operations on its active layer: the bucket's flood-fill region
// and fill, filling the selection, two-colour gradients, the coverage painting they share, and
// shapes rasterised into a buffer of their own.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/PixelLimits.h"
#include "engine/paint/CanvasSelection.h"
#include "engine/paint/LayerOnGrid.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/PaintRule.h"
#include "engine/paint/TileParts.h"
#include "engine/paint/TileSamplers.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Paints colour over areas of the active layer and draws vector shapes into separate buffers.
// Bucket and selection fills hand a rectangle and a source of coverage rows to paintCoverage,
// which clips to the canvas, mixes in the selection and paints tile by tile; gradients take the
// same tile path with row functions of their own. The row functions are templates picked once per
// operation, so their pixel loops do not test the layer's alpha lock or the gradient kind. The
// painting methods return the rectangle they marked dirty, or the zero rectangle when they stop
// before painting.
constexpr std::int64_t kMaxShapeSide = 39'999;

// One tile row of full coverage, shared read-only by the tiles of a selection fill. kTileSize
// bytes are enough because a part stays inside one tile, so no row is longer.
const std::array<std::uint8_t, kTileSize> kFullCoverage = [] {
  std::array<std::uint8_t, kTileSize> bytes{};
  bytes.fill(255);
  return bytes;
}();

// One row of a tile painted through coverage bytes and, when given, selection bytes.
template <bool AlphaLocked, bool Selected>
void paintRow(std::uint8_t* pixels, const std::uint8_t* coverage, const std::uint8_t* selection,
              int count, const float color[3], float strength) {
  for (int i = 0; i < count; ++i) {
    float c = coverage[i];
    if (c == 0.0f) continue;
    if constexpr (Selected) {
      // Coverage and selection multiply: 128 under 128 gives about 64.25, and with a strength of
      // 0.5 applyPaint receives about 0.126.
      c = c * (selection[i] / 255.0f);
      if (c == 0.0f) continue;
    }
    applyPaint<AlphaLocked>(pixels + static_cast<std::size_t>(i) * 4, color, c * strength / 255.0f);
  }
}

using PaintRowFunction = void (*)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int,
                                  const float[3], float);

PaintRowFunction paintRowFor(bool alphaLocked, bool selected) {
  if (alphaLocked) return selected ? paintRow<true, true> : paintRow<true, false>;
  return selected ? paintRow<false, true> : paintRow<false, false>;
}

// The gradient's position t in 0 ... 1 of a pixel centre p relative to the start point.
template <GradientKind Kind>
double gradientPosition(double px, double py, double dx, double dy, double len2, double len) {
  double t;
  if constexpr (Kind == GradientKind::linear) {
    // Projects the pixel onto the gradient line in units of its length. From (0, 0) to (100, 0),
    // the pixel at x = 24 has its centre at 24.5 and gets 2450 / 10000 = 0.245.
    t = (px * dx + py * dy) / len2;
  } else if constexpr (Kind == GradientKind::radial) {
    t = std::sqrt(px * px + py * py) / len;
  } else {
    // The absolute value mirrors the ramp about the start point, so pixels 30 before it and 30
    // after it get the same t.
    t = std::fabs((px * dx + py * dy) / len2);
  }
  return t > 0 ? std::min(t, 1.0) : 0.0;  // a negative or undefined position is the start
}

// What a gradient row needs, worked out once and then only read by the parallel tiles. Colours are
// held premultiplied by their alpha, as a start and a difference, so the value at t is start +
// delta × t.
struct GradientEnds {
  PointF from;
  double dx, dy, len2, len;
  double start[3], delta[3];
  double startAlpha, deltaAlpha;
  double opacity;
};

// Interpolates premultiplied colour and alpha at each pixel centre, then divides the alpha out
// again, because the colour and its strength go to applyPaint separately. A null selection means
// full coverage.
template <GradientKind Kind, bool AlphaLocked>
void gradientRow(std::uint8_t* pixels, const std::uint8_t* selection, std::int64_t x0,
                 std::int64_t y, int count, const GradientEnds& g) {
  const double py = static_cast<double>(y) + 0.5 - g.from.y;
  for (int i = 0; i < count; ++i) {
    const float cov = selection ? selection[i] / 255.0f : 1.0f;
    if (cov == 0.0f) continue;
    const double px = static_cast<double>(x0 + i) + 0.5 - g.from.x;
    const double t = gradientPosition<Kind>(px, py, g.dx, g.dy, g.len2, g.len);
    const double a = g.startAlpha + g.deltaAlpha * t;
    // Skips fully transparent positions, which also keeps the divisions below from dividing by
    // zero.
    if (!(a > 0)) continue;
    const float color[3] = {static_cast<float>((g.start[0] + g.delta[0] * t) / a),
                            static_cast<float>((g.start[1] + g.delta[1] * t) / a),
                            static_cast<float>((g.start[2] + g.delta[2] * t) / a)};
    applyPaint<AlphaLocked>(pixels + static_cast<std::size_t>(i) * 4, color,
                            cov * static_cast<float>(a * g.opacity));
  }
}

using GradientRowFunction = void (*)(std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                     int, const GradientEnds&);

template <GradientKind Kind>
GradientRowFunction gradientRowFor(bool alphaLocked) {
  return alphaLocked ? gradientRow<Kind, true> : gradientRow<Kind, false>;
}

GradientRowFunction gradientRowFor(GradientKind kind, bool alphaLocked) {
  switch (kind) {
    case GradientKind::radial:
      return gradientRowFor<GradientKind::radial>(alphaLocked);
    case GradientKind::reflected:
      return gradientRowFor<GradientKind::reflected>(alphaLocked);
    case GradientKind::linear:
      break;
  }
  return gradientRowFor<GradientKind::linear>(alphaLocked);
}

// Calls body(tile, tileRect, part) for every tile the area touches, in parallel, each tile made
// writable first.
template <class Body>
void forEachWritableTile(Layer& layer, const IRect& area, const Body& body) {
  // Each iteration writes only its own tile and its own slot of the layer's tile list.
  forEachTilePart(layer.grid(), area, [&](std::size_t, int index, const IRect& part) {
    body(layer.writableTile(index), layer.grid().rect(index), part);
  });
}

std::uint8_t* pixelAt(Tile& tile, const IRect& tileRect, std::int64_t x, std::int64_t y) {
  return tile.pixels() + tileOffset(tileRect, x, y);
}

}  // namespace

std::optional<FillRegion> OmbrelDocument::fillMask(std::int64_t x, std::int64_t y,
                                                   const FillOptions& options) const {
  // The seed is checked in 64 bits before it is narrowed to int, so a far-off click cannot wrap
  // round into the canvas.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return std::nullopt;
  const int seedX = static_cast<int>(x), seedY = static_cast<int>(y);
  if (options.sampleAllLayers) {
    const std::vector<CompositeInput> inputs = compositeInputs(false);
    return floodFillRegion(grid_, sampleComposite(inputs), seedX, seedY, options);
  }
  // The active layer's tiles are read where they are: a click on an unchanged layer copies
  // nothing.
  return floodFillRegion(grid_, sampleTiles(activeLayer().tiles()), seedX, seedY, options);
}

// Finds the whole region first and paints afterwards, so the new colour cannot influence which
// pixels match. The search is not handed the selection: it may spread outside it, and
// paintCoverage then cuts the paint to the selected part.
IRect OmbrelDocument::bucketFill(std::int64_t x, std::int64_t y, const OmbrelColor& color,
                                 const FillOptions& options, double opacity) {
  if (activeLayer().isLocked) return IRect::zero;
  const std::optional<FillRegion> region = fillMask(x, y, options);
  if (!region) return IRect::zero;
  const CoverageMask& mask = region->mask;
  return paintCoverage(activeLayer(), region->bounds, color, opacity,
                       [&](int px, int py, int) { return mask.row(py) + px; });
}

IRect OmbrelDocument::fillSelection(const OmbrelColor& color, double opacity) {
  if (activeLayer().isLocked) return IRect::zero;
  // This only narrows the rectangle to visit. The soft edges of the selection are applied per
  // pixel in paintCoverage, which is why the coverage passed there is full everywhere.
  const IRect rect = selection_ ? selection_->bounds() : IRect{0, 0, width(), height()};
  return paintCoverage(activeLayer(), rect, color, opacity,
                       [](int, int, int) { return kFullCoverage.data(); });
}

// Paints one colour through the coverage rows, the selection and the layer's alpha lock. The
// coverage callback gets canvas coordinates and must return at least count readable bytes; it is
// called from several tiles at once, so it must not change shared state. Each tile touched becomes
// writable even where its coverage is 0, so a tight rectangle saves memory. The lock on the layer
// is left to the callers to check.
IRect OmbrelDocument::paintCoverage(Layer& layer, const IRect& rect, const OmbrelColor& color,
                                    double opacity, const CoverageRow& coverage) {
  requireOnGrid(layer, grid_);
  const IRect area = IRect{0, 0, width(), height()}.intersection(rect);
  if (area.isEmpty()) return IRect::zero;
  const float rgb[3] = {static_cast<float>(color.r), static_cast<float>(color.g),
                        static_cast<float>(color.b)};
  const float strength = static_cast<float>(color.a * opacity);
  const CanvasSelection selection(selection_, width(), height());
  const PaintRowFunction paint = paintRowFor(layer.alphaLocked, selection.present());
  forEachWritableTile(layer, area, [&](Tile& tile, const IRect& tileRect, const IRect& part) {
    const int x = static_cast<int>(part.x), count = static_cast<int>(part.w);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      // The pointer is null exactly when paintRowFor chose the variant that does not read it; both
      // decisions must keep using selection.present().
      const std::uint8_t* sel = selection.present() ? selection.row(y) + x : nullptr;
      paint(pixelAt(tile, tileRect, x, y), coverage(x, static_cast<int>(y), count), sel, count, rgb,
            strength);
    }
  });
  markDirty(area);
  return area;
}

// Fills the selection's bounds with a ramp between two points, which may lie outside the canvas
// because they only define t. Pixels beyond either end take the nearer end's colour, except that a
// reflected ramp repeats itself behind the start.
IRect OmbrelDocument::gradientFill(PointF from, PointF to, GradientKind kind,
                                   const OmbrelColor& start, const OmbrelColor& end,
                                   double opacity) {
  Layer& layer = activeLayer();
  if (layer.isLocked) return IRect::zero;
  const CanvasSelection selection(selection_, width(), height());
  const IRect rect = selection.bounds();
  GradientEnds g{};
  g.from = from;
  g.dx = to.x - from.x;
  g.dy = to.y - from.y;
  // The floor avoids a division by zero when both points coincide. A linear or reflected fill then
  // shows the start colour throughout, while a radial one shows the end colour except at a pixel
  // centre lying on the point itself.
  g.len2 = std::max(g.dx * g.dx + g.dy * g.dy, 1e-9);
  g.len = std::sqrt(g.len2);
  // Premultiplying keeps a transparent end from tinting the ramp. From opaque red to fully
  // transparent blue, the middle is (0.5, 0, 0) at alpha 0.5, which divides back to pure red at
  // half strength.
  const double s[3] = {start.r * start.a, start.g * start.a, start.b * start.a};
  const double e[3] = {end.r * end.a, end.g * end.a, end.b * end.a};
  for (int c = 0; c < 3; ++c) {
    g.start[c] = s[c];
    g.delta[c] = e[c] - s[c];
  }
  g.startAlpha = start.a;
  g.deltaAlpha = end.a - start.a;
  g.opacity = opacity;
  const GradientRowFunction paint = gradientRowFor(kind, layer.alphaLocked);
  forEachWritableTile(layer, rect, [&](Tile& tile, const IRect& tileRect, const IRect& part) {
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      const std::uint8_t* sel = selection.present() ? selection.row(y) + part.x : nullptr;
      paint(pixelAt(tile, tileRect, part.x, y), sel, part.x, y, static_cast<int>(part.w), g);
    }
  });
  markDirty(rect);
  return rect;
}

std::optional<PlacedBuffer> OmbrelDocument::renderShape(const Path& path,
                                                        const std::optional<OmbrelColor>& fill,
                                                        const std::optional<OmbrelColor>& stroke,
                                                        double lineWidth, bool antialias) {
  if (!std::isfinite(lineWidth)) return std::nullopt;
  // Any padding beyond the largest side already makes the box too large (or too small).
  const auto pad = static_cast<std::int64_t>(
      std::clamp(std::ceil(lineWidth) + 2, -double(kMaxShapeSide), double(kMaxShapeSide) + 1));
  // The padding goes on all four sides: a line width of 3 gives 5 pixels each, so the box grows by
  // 10 in both directions. It is added even when there is no stroke.
  const IRect covered = IRect::covering(path.boundingBox());
  IRect box;
  if (__builtin_sub_overflow(covered.x, pad, &box.x) ||
      __builtin_sub_overflow(covered.y, pad, &box.y) ||
      __builtin_add_overflow(covered.w, 2 * pad, &box.w) ||
      __builtin_add_overflow(covered.h, 2 * pad, &box.h)) {
    return std::nullopt;
  }
  if (box.w < 1 || box.h < 1 || box.w > kMaxShapeSide || box.h > kMaxShapeSide) {
    return std::nullopt;
  }
  // Both sides are at most kMaxShapeSide here, so the product cannot overflow 64 bits. Unlike the
  // earlier limits, this one throws, with the size in the message.
  if (box.w * box.h > kMaxPixelCount) {
    throw PixelSizeError("A shape of " + std::to_string(box.w) + " × " + std::to_string(box.h) +
                         " pixels is too large to draw.");
  }
  RGBABuffer buffer(box.w, box.h);
  const std::unique_ptr<BitmapContext> context = buffer.makeContext();
  if (!context) return std::nullopt;
  // Turns the context's upward y axis into the canvas's downward one and moves the box's corner to
  // the buffer's top left, so the path can be drawn in canvas coordinates.
  context->translateBy(0, static_cast<double>(box.h));
  context->scaleBy(1, -1);
  context->translateBy(-static_cast<double>(box.x), -static_cast<double>(box.y));
  context->setShouldAntialias(antialias);
  if (fill) {
    context->setFillColor(fill->cgColor());
    context->addPath(path);
    context->fillPath();
  }
  if (stroke && lineWidth > 0) {
    context->setStrokeColor(stroke->cgColor());
    context->setLineWidth(lineWidth);
    // Round joins and caps reach half the line width from the path, which the padding covers; a
    // mitred corner could stick out much further.
    context->setLineJoin(LineJoin::round);
    context->setLineCap(LineCap::round);
    context->addPath(path);
    context->strokePath();
  }
  return PlacedBuffer{std::move(buffer), box};
}

}  // namespace lumatel
