// Rendering a transform session: the floating pixels drawn through the current geometry into
// the rectangle they cover, in bands of fixed height in parallel, then composited over the base
// tile by tile.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "engine/tools/MeshWarp.h"
#include "engine/tools/TransformSession.h"
#include "engine/tools/UprightDraw.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// Rows of the drawing surface each parallel task draws. Fixed, so that the pixels drawn do not
// depend on how many threads run.
constexpr int kBandRows = 64;

// The margin the drawn shape is given on every side before it is cut to the canvas.
constexpr double kBoundsMargin = 2;

bool usable(PointF p, const TileGrid& grid) {
  constexpr double far = TransformSession::kFarthestPoint;
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= -far && p.y >= -far &&
         p.x <= grid.width() + far && p.y <= grid.height() + far;
}

struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void add(PointF p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  // Grown by the margin, covered by whole pixels and cut to the canvas.
  IRect pixels(const TileGrid& grid) const {
    if (!(minX <= maxX) || !(minY <= maxY)) return IRect::zero;
    const RectF grownRect(minX - kBoundsMargin, minY - kBoundsMargin,
                          maxX - minX + 2 * kBoundsMargin, maxY - minY + 2 * kBoundsMargin);
    return IRect::covering(grownRect).intersection(IRect{0, 0, grid.width(), grid.height()});
  }
};

// Premultiplied source-over with rounding, in single precision as the renderer composites:
// each byte becomes trunc(min(k d + s + 0.5, 255)) with k = 1 - sa / 255. Pixels drawn with
// alpha 0 leave the base as it is.
void compositeRow(const std::uint8_t* drawn, std::uint8_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* s = drawn + i * 4;
    std::uint8_t* d = out + i * 4;
    const float k = 1.0f - static_cast<float>(s[3]) / 255.0f;
    for (int c = 0; c < 4; ++c) {
      const float value =
          std::min(k * static_cast<float>(d[c]) + static_cast<float>(s[c]) + 0.5f, 255.0f);
      d[c] = s[3] == 0 ? d[c] : static_cast<std::uint8_t>(value);
    }
  }
}

bool anyDrawn(const RGBABuffer& surface, const IRect& part, const IRect& r) {
  for (std::int64_t y = part.y; y < part.maxY(); ++y) {
    const std::uint8_t* row = surface.row(static_cast<int>(y - r.y)) + (part.x - r.x) * 4;
    if (!alphaIsZero(row, static_cast<std::size_t>(part.w))) return true;
  }
  return false;
}

// The drawn surface over the result, tile by tile in parallel; tiles nothing was drawn on stay
// shared with the base.
void composite(const RGBABuffer& surface, const IRect& r, TileSet& result) {
  const TileGrid grid = result.grid();
  const std::vector<int> tiles = grid.tiles(r);
  concurrentPerform(tiles.size(), [&](std::size_t k) {
    const int index = tiles[k];
    const IRect tileRect = grid.rect(index);
    const IRect part = tileRect.intersection(r);
    if (part.isEmpty() || !anyDrawn(surface, part, r)) return;
    // Distinct slots of one set: safe to make writable from several threads at once.
    Tile& tile = result.writable(index);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      compositeRow(surface.row(static_cast<int>(y - r.y)) + (part.x - r.x) * 4,
                   tile.row(static_cast<int>(y - tileRect.y)) + (part.x - tileRect.x) * 4,
                   static_cast<int>(part.w));
    }
  });
}

}  // namespace

TileSet TransformSession::render() const {
  if (!floatingImage_ || isAtStart()) return original_;
  const TileGrid& grid = base_.grid();
  const Corners shown = shownCorners();
  Lattice mesh;
  if (mode_ != TransformMode::free) {
    mesh = lattice(mode_ == TransformMode::perspective ? kPerspectiveCells : kWarpCells);
  }

  Bounds bounds;
  for (const PointF p : shown) {
    if (usable(p, grid)) {
      bounds.add(p);
    } else if (mode_ == TransformMode::free) {
      return base_;  // the affine map is broken or throws the picture far off the canvas
    }
  }
  for (std::vector<PointF>& row : mesh) {
    for (PointF& p : row) {
      if (usable(p, grid)) {
        bounds.add(p);
      } else {
        // Leaves the triangles around it undrawn.
        p = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
      }
    }
  }
  const IRect r = bounds.pixels(grid);
  if (r.isEmpty()) return base_;

  std::optional<RGBABuffer> drawn;
  try {
    drawn.emplace(r.w, r.h);
  } catch (const std::bad_alloc&) {
    return original_;  // no memory to draw into: as if no context could be made
  }
  RGBABuffer& surface = *drawn;
  std::atomic<bool> failed{false};
  const Image& image = *floatingImage_;
  const RectF from = sourceRect();
  forEachBand(0, static_cast<int>(r.h), kBandRows, [&](int first, int last) {
    const int rows = last - first;
    auto context =
        BitmapContext::create(surface.row(first), static_cast<int>(r.w), rows,
                              static_cast<std::size_t>(r.w) * 4, BitmapFormat::rgba8Premultiplied);
    if (!context) {
      failed = true;
      return;
    }
    // Canvas coordinates, y downward, onto this band's rows.
    context->translateBy(0, rows);
    context->scaleBy(1, -1);
    context->translateBy(static_cast<double>(-r.x), static_cast<double>(-(r.y + first)));
    context->setInterpolationQuality(InterpolationQuality::high);
    context->setShouldAntialias(true);
    if (mode_ == TransformMode::free) {
      context->concatCTM(affine_);
      drawUprightWindow(*context, image, from, IRect{0, 0, r.w, rows});
    } else {
      MeshWarp::draw(image, from, mesh, *context);
    }
  });
  if (failed) return original_;

  TileSet result = base_;
  composite(surface, r, result);
  return result;
}

}  // namespace lumatel
