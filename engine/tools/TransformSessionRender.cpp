// Rendering a transform session: the floating pixels drawn through the current geometry, tile by
// tile in parallel over the rectangle they cover, each tile composited over the base.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/tools/MeshWarp.h"
#include "engine/tools/TransformSession.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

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

// Each worker's tile of drawing memory, kept from render to render.
std::uint8_t* scratchTile() {
  thread_local const std::unique_ptr<Tile> tile = std::make_unique<Tile>();
  return tile->pixels();
}

bool anyDrawn(const std::uint8_t* drawn, const IRect& part) {
  for (std::int64_t y = 0; y < part.h; ++y) {
    if (!alphaIsZero(drawn + y * kTileRowBytes, static_cast<std::size_t>(part.w))) return true;
  }
  return false;
}

// The drawn part of one tile composited over the result's copy-on-write tile.
void composite(const std::uint8_t* drawn, const IRect& part, int index, TileSet& result) {
  const IRect tileRect = result.grid().rect(index);
  const std::size_t offset = static_cast<std::size_t>(part.x - tileRect.x) * 4;
  const int top = static_cast<int>(part.y - tileRect.y);
  // Distinct slots of one set: safe to make writable from several threads at once.
  Tile& tile = result.writable(index);
  for (std::int64_t y = 0; y < part.h; ++y) {
    compositeRow(drawn + y * kTileRowBytes, tile.row(top + static_cast<int>(y)) + offset,
                 static_cast<int>(part.w));
  }
}

}  // namespace

MeshWarp::Sampling TransformSession::freeSampling() const {
  const RectF from = sourceRect();
  if (mode_ != TransformMode::free) return MeshWarp::Sampling::of(*floating_, from);
  // Floating pixels per drawn pixel, by area: at 2 or more, a halved copy per octave is read
  // instead, so that a picture drawn much smaller averages the pixels it covers.
  const double perPixel = 1 / std::sqrt(std::fabs(affine_.determinant()));
  int level = 0;
  while (level < kMaxReduction && perPixel >= double(2 << level) &&
         std::min(source_.w, source_.h) >> (level + 1) >= 1) {
    ++level;
  }
  if (level == 0) return MeshWarp::Sampling::of(*floating_, from);
  const double scale = 1.0 / (1 << level);
  return {&reduced(level),
          {scale, 0, 0, scale, -from.minX() * scale - 0.5, -from.minY() * scale - 0.5}};
}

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

  const RectF from = sourceRect();
  const std::vector<MeshWarp::Triangle> triangles = mode_ == TransformMode::free
                                                        ? std::vector<MeshWarp::Triangle>{}
                                                        : MeshWarp::triangles(from, mesh);
  const MeshWarp::Sampling sampling = freeSampling();
  TileSet result = base_;
  const std::vector<int> tiles = grid.tiles(r);
  // One tile at a time, each in memory of its own: what a tile shows depends on nothing else.
  concurrentPerform(tiles.size(), [&](std::size_t k) {
    const int index = tiles[k];
    const IRect part = grid.rect(index).intersection(r);
    if (part.isEmpty()) return;
    // Where the base has no tile, source-over onto nothing keeps what is drawn, so the drawing
    // goes straight into a new tile of the result; elsewhere into scratch memory, composited
    // over the base after.
    const bool onNothing = !base_.tile(index);
    const IRect tileRect = grid.rect(index);
    std::shared_ptr<Tile> fresh = onNothing ? std::make_shared<Tile>() : nullptr;
    std::uint8_t* drawn =
        onNothing ? fresh->row(static_cast<int>(part.y - tileRect.y)) + (part.x - tileRect.x) * 4
                  : scratchTile();
    if (!onNothing) {
      for (std::int64_t y = 0; y < part.h; ++y) {
        std::memset(drawn + y * kTileRowBytes, 0, static_cast<std::size_t>(part.w) * 4);
      }
    }
    // Canvas coordinates, y downward, onto the part's pixels.
    const AffineTransform toPart =
        AffineTransform::translation(static_cast<double>(-part.x), static_cast<double>(-part.y));
    const int w = static_cast<int>(part.w), h = static_cast<int>(part.h);
    const MeshWarp::Surface surface{drawn, w, h, kTileRowBytes, toPart};
    if (mode_ == TransformMode::free) {
      MeshWarp::drawThrough(sampling, from, affine_, nullptr, surface);
    } else {
      const RectF area = part.cgRect();
      for (const MeshWarp::Triangle& triangle : triangles) {
        const RectF& b = triangle.bounds;
        if (b.maxX() < area.minX() || b.maxY() < area.minY() || b.minX() > area.maxX() ||
            b.minY() > area.maxY()) {
          continue;
        }
        MeshWarp::drawTriangle(*floating_, from, triangle, surface);
      }
    }
    if (!anyDrawn(drawn, part)) return;
    if (onNothing) {
      result.setTile(index, std::move(fresh));  // distinct slots: safe from several threads
    } else {
      composite(drawn, part, index, result);
    }
  });
  return result;
}

}  // namespace lumatel
