#include "engine/document/LayerEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/ColorMatrix.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/Morphology.h"
#include "platform/imagefx/SourceOver.h"
#include "platform/imagefx/Translation.h"

// Each effect is the layer's silhouette (its alpha) grown, blurred and moved, then painted in
// one colour. Until it is painted a part is only alpha, so the chain runs on one 8-bit plane per
// part and the colours are applied while the parts are stacked. And since every step reaches a
// known distance, the chain runs only over the content's bounds grown by that reach, clamped
// where the region meets the canvas edge: the bytes are those of the chain over the whole
// canvas, and a small layer on a large canvas costs a few tiles.

namespace lumatel::LayerEffects {
namespace {

using Colouring = std::array<std::array<std::uint8_t, 4>, 256>;

// One part of the stack: what is done to the silhouette, and the colour it is painted.
struct Part {
  double dilation = 0;  // the disc's radius; below 1 there is none
  double sigma = 0;     // the blur's deviation; 0 or NaN is none
  double dx = 0;        // the move on the canvas, y down
  double dy = 0;
  Colouring colouring{};  // the painted pixel for each alpha byte of the silhouette
};

// The part of an 8-bit raster (placed at `at` on the canvas, rows top first) that lies over a
// canvas rectangle; no raster when the rectangle is empty.
struct AlphaPlane {
  IRect rect;
  std::shared_ptr<const FxRaster> raster;
  IRect at;
  // The raster's bytes from column `x` of canvas row `y` on.
  const std::uint8_t* row(std::int64_t y, std::int64_t x) const {
    return raster->row(static_cast<int>(y - at.y)) + (x - at.x);
  }
};

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

// The pixel the colour matrix makes of a silhouette pixel: the colour's r, g, b (its own alpha
// unused) at the silhouette's alpha times the opacity.
Colouring colouringOf(const RGBA& colour, double opacity) {
  FxColorMatrix tint;
  tint.r = tint.g = tint.b = {0, 0, 0, 0};
  tint.a = {0, 0, 0, opacity};
  tint.bias = {colour.r, colour.g, colour.b, 0};
  const fx::ColorMatrixKernel kernel(tint);
  Colouring table{};
  for (int a = 0; a < 256; ++a) {
    const std::uint8_t silhouette[4] = {0, 0, 0, static_cast<std::uint8_t>(a)};
    kernel.apply(silhouette, table[a].data());
  }
  return table;
}

// The shadow, the glow and the stroke, in stacking order, for those that are on.
std::vector<Part> partsOf(const EffectsSpec& e) {
  std::vector<Part> parts;
  if (e.shadowOn) {
    Part shadow;
    if (e.shadowBlur > 0.3) shadow.sigma = e.shadowBlur * 0.5;
    // Away from the light, which comes from the angle counter-clockwise with y up.
    const double theta = finiteOrZero(e.shadowAngle) * std::numbers::pi / 180;
    const double distance = finiteOrZero(e.shadowDistance);
    shadow.dx = std::clamp(-std::cos(theta) * distance, -kMaxTranslation, kMaxTranslation);
    shadow.dy = std::clamp(std::sin(theta) * distance, -kMaxTranslation, kMaxTranslation);
    shadow.colouring = colouringOf(e.shadowColor, e.shadowOpacity);
    parts.push_back(shadow);
  }
  if (e.glowOn) {
    Part glow;
    if (e.glowSize > 1) glow.dilation = e.glowSize / 3;
    glow.sigma = std::isnan(e.glowSize) ? 0 : std::max(e.glowSize * 0.5, 0.5);
    glow.colouring = colouringOf(e.glowColor, e.glowOpacity);
    parts.push_back(glow);
  }
  if (e.strokeOn && e.strokeWidth > 0) {
    Part stroke;
    stroke.dilation = e.strokeWidth;
    stroke.colouring = colouringOf(e.strokeColor, 1);
    parts.push_back(stroke);
  }
  return parts;
}

// How far beyond the content a part's pixels can lie before it is moved.
int spreadOf(const Part& part) {
  return morphologyReach(part.dilation) + gaussianBlurReach(part.sigma);
}

// The rectangle grown by at least one pixel: the region's inner edges then lie outside the
// content, so clamping there repeats transparent pixels, as the whole canvas would have them.
IRect regionOf(const IRect& bounds, int spread, const IRect& canvas) {
  return bounds.insetBy(-std::max(spread, 1)).intersection(canvas);
}

// Canvas rectangles (y down) and rectangles of the effect plane (y up) of a canvas of height H.
FxRect onPlane(const IRect& r, int H) {
  return {static_cast<int>(r.x), static_cast<int>(H - r.maxY()), static_cast<int>(r.w),
          static_cast<int>(r.h)};
}
IRect onCanvas(const FxRect& r, int H) { return {r.x, H - r.maxY(), r.width, r.height}; }

// The alpha bytes of the raster over a canvas rectangle, as an image placed there.
FxImage silhouetteOf(const TileSet& raster, const IRect& rect) {
  const TileGrid& grid = raster.grid();
  const int H = grid.height();
  auto plane = std::make_shared<FxRaster>(FxFormat::gray8, static_cast<int>(rect.w),
                                          static_cast<int>(rect.h));
  constexpr int kBandRows = 16;
  const int bands = static_cast<int>((rect.h + kBandRows - 1) / kBandRows);
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const std::int64_t y0 = rect.y + static_cast<std::int64_t>(band) * kBandRows;
    const std::int64_t y1 = std::min(rect.maxY(), y0 + kBandRows);
    for (std::int64_t y = y0; y < y1; ++y) {
      std::uint8_t* out = plane->row(static_cast<int>(y - rect.y));
      grid.forEachTile(IRect{rect.x, y, rect.w, 1}, [&](int index) {
        const IRect tileRect = grid.rect(index);
        const IRect part = tileRect.intersection(IRect{rect.x, y, rect.w, 1});
        std::uint8_t* target = out + (part.x - rect.x);
        const TilePtr& tile = raster.tile(index);
        if (!tile) {
          std::memset(target, 0, static_cast<std::size_t>(part.w));
          return;
        }
        const std::uint8_t* source =
            tile->row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4 + 3;
        for (std::int64_t i = 0; i < part.w; ++i) target[i] = source[i * 4];
      });
    }
  });
  const FxRect placement = onPlane(rect, H);
  return FxImage(std::move(plane), placement);
}

// A part's alpha before painting: the silhouette over its region, clamped, grown by the disc,
// clamped again (a filter's output stops at the raster it extends, and the glow must keep its
// strength at the canvas edge), blurred, cut to the region and moved.
AlphaPlane alphaOf(const Part& part, const FxImage& silhouette, const IRect& source,
                   const IRect& bounds, const IRect& canvas) {
  const int H = static_cast<int>(canvas.h);
  const IRect region = regionOf(bounds, spreadOf(part), canvas);
  FxImage image = region == source ? silhouette : silhouette.cropped(onPlane(region, H));
  image = morphologyMaximum(image.clampedToExtent(), part.dilation);
  image = gaussianBlur(image.clampedToExtent(), part.sigma).cropped(onPlane(region, H));
  if (part.dx != 0 || part.dy != 0) {
    image = translated(image, part.dx, -part.dy);
    // Moved off the canvas, it is never computed.
    if (onCanvas(image.extent(), H).intersection(canvas).isEmpty()) return {};
  }
  // The computed raster itself, of which only the part on the canvas is read.
  const FxPlane plane = image.plane();
  const IRect at = onCanvas(plane.placement, H);
  return {at.intersection(canvas), plane.raster, at};
}

// The painted parts stacked source-over, bottom first, cut into tiles; tiles that stay
// transparent are left absent, as cutting a whole-canvas buffer would leave them.
TileSet stack(const std::vector<Part>& parts, const std::vector<AlphaPlane>& planes,
              const TileGrid& grid) {
  TileSet out(grid);
  IRect cover = IRect::zero;
  for (const AlphaPlane& plane : planes) cover = cover.unionWith(plane.rect);
  if (cover.isEmpty()) return out;

  // The two lowest parts stacked for every pair of their alpha bytes, through the same
  // source-over: a pixel then costs one look-up and at most one compositing step more.
  using Pixel = std::array<std::uint8_t, 4>;
  std::vector<Pixel> lowest(parts.size() > 1 ? 65536 : 256);
  concurrentPerform(256, [&](std::size_t a0) {
    const Pixel& bottom = parts[0].colouring[a0];
    if (parts.size() == 1) {
      lowest[a0] = bottom;
      return;
    }
    for (int a1 = 0; a1 < 256; ++a1) {
      fx::sourceOverPixel(parts[1].colouring[a1].data(), bottom.data(),
                          lowest[a0 * 256 + a1].data());
    }
  });
  const int pairShift = parts.size() > 1 ? 8 : 0;

  const std::vector<int> indices = grid.tiles(cover);
  std::vector<TilePtr> made(indices.size());
  concurrentPerform(indices.size(), [&](std::size_t k) {
    const IRect tileRect = grid.rect(indices[k]);
    const IRect area = tileRect.intersection(cover);
    const bool whole = area == tileRect && tileRect.w == kTileSize && tileRect.h == kTileSize;
    auto tile = whole ? std::make_shared<Tile>(Tile::Uninitialized{}) : std::make_shared<Tile>();
    std::array<std::array<std::uint8_t, kTileSize>, 3> alpha{};
    unsigned seen = 0;
    for (std::int64_t y = area.y; y < area.maxY(); ++y) {
      for (std::size_t i = 0; i < planes.size(); ++i) {
        const AlphaPlane& plane = planes[i];
        std::uint8_t* row = alpha[i].data();
        const IRect span = plane.rect.intersection(IRect{area.x, y, area.w, 1});
        if (span.isEmpty()) {
          std::memset(row, 0, static_cast<std::size_t>(area.w));
          continue;
        }
        std::memset(row, 0, static_cast<std::size_t>(span.x - area.x));
        std::memcpy(row + (span.x - area.x), plane.row(y, span.x),
                    static_cast<std::size_t>(span.w));
        std::memset(row + (span.maxX() - area.x), 0,
                    static_cast<std::size_t>(area.maxX() - span.maxX()));
      }
      std::uint8_t* target =
          tile->row(static_cast<int>(y - tileRect.y)) + (area.x - tileRect.x) * 4;
      for (std::int64_t x = 0; x < area.w; ++x) {
        Pixel pixel = lowest[alpha[0][x] << pairShift | (pairShift ? alpha[1][x] : 0)];
        if (parts.size() > 2) {
          const Pixel& top = parts[2].colouring[alpha[2][x]];
          // An opaque top hides what lies below; a transparent one changes nothing.
          if (top[3] == 255) {
            pixel = top;
          } else if (top != Pixel{0, 0, 0, 0}) {
            fx::sourceOverPixel(top.data(), pixel.data(), pixel.data());
          }
        }
        std::memcpy(target + x * 4, pixel.data(), 4);
        seen |= pixel[3];
      }
    }
    if (seen != 0) made[k] = std::move(tile);
  });
  for (std::size_t k = 0; k < indices.size(); ++k) out.setTile(indices[k], std::move(made[k]));
  return out;
}

}  // namespace

std::optional<TileSet> under(const TileSet& raster, const EffectsSpec& effects) {
  if (!effects.needsRaster()) return std::nullopt;
  const std::vector<Part> parts = partsOf(effects);
  if (parts.empty()) return std::nullopt;
  const std::optional<IRect> bounds = raster.contentBounds();
  if (!bounds) return std::nullopt;

  const TileGrid& grid = raster.grid();
  const IRect canvas{0, 0, grid.width(), grid.height()};
  IRect source = IRect::zero;
  for (const Part& part : parts) {
    source = source.unionWith(regionOf(*bounds, spreadOf(part), canvas));
  }
  const FxImage silhouette = silhouetteOf(raster, source);
  std::vector<AlphaPlane> planes;
  for (const Part& part : parts) {
    planes.push_back(alphaOf(part, silhouette, source, *bounds, canvas));
  }
  return stack(parts, planes, grid);
}

}  // namespace lumatel::LayerEffects
