// Drawing a picture through a dense grid of target points: each grid cell is two triangles, each
// drawn through the affine map of its corners inside a clip to its slightly grown outline. The
// triangles are rasterised here, straight into premultiplied RGBA8 memory: edge coverage by the
// area of each pixel inside the clip's edges, bilinear sampling of the picture, source-over. A
// triangle costs the pixels it covers, however large the picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "platform/graphics/Geometry.h"

namespace lumatel::MeshWarp {

// n + 1 rows of n + 1 points: row j, column i is where the source point at (i / n, j / n) of the
// source rectangle goes.
using Lattice = std::vector<std::vector<PointF>>;

// Premultiplied RGBA8 rows to draw into, and the map from canvas points to memory points (x
// right, y down; memory pixel (x, y) covers the square from (x, y) to (x + 1, y + 1)).
struct Surface {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::size_t bytesPerRow = 0;
  AffineTransform toMemory;
};

// Targets further than this from the surface's memory, in memory pixels, are left undrawn:
// nothing but a fold of the lattice puts a point there.
inline constexpr double kFarthestTarget = double(1 << 22);
// How far each clip triangle is grown beyond its corners, so that neighbours overlap and the
// antialiased edges between them leave no seam.
inline constexpr double kClipGrowth = 0.7;

// One triangle of a mesh, ready to draw: the affine map from source to target canvas points and
// the clip, the target triangle grown by kClipGrowth, with its bounds.
struct Triangle {
  AffineTransform map;
  std::array<PointF, 3> clip;
  RectF bounds;
};

// The triangles of the lattice over srcRect, in drawing order: cells row by row from the top,
// each left to right; a cell's first triangle takes its top-left, top-right and bottom-right
// corners, the second its top-left, bottom-right and bottom-left. A triangle is left out when
// its source is degenerate (twice its area below 1e-9) or a target corner is not finite. Fewer
// than two rows give none, and a cell whose rows lack one of its corners is left out.
std::vector<Triangle> triangles(const RectF& srcRect, const Lattice& lattice);

// Draws the picture, stretched upright over srcRect (canvas points), through the lattice: each
// of its triangles composited over what is there, so the grown borders are drawn twice.
void draw(const RGBABuffer& picture, const RectF& srcRect, const Lattice& lattice,
          const Surface& surface);

// The affine map T with T(source[k]) = target[k] for k = 0, 1, 2; nothing when the source
// triangle is degenerate (|e1 x e2| < 1e-9 for its edges from the first corner).
std::optional<AffineTransform> triangleMap(const std::array<PointF, 3>& source,
                                           const std::array<PointF, 3>& target);

// The triangle grown outward by `by` pixels: each corner p moves to
// p + by (p - c) / max(|p - c|, 0.001), c the centroid.
std::array<PointF, 3> grown(const std::array<PointF, 3>& triangle, double by);

// Where a drawing reads its colours: premultiplied RGBA8 pixels and the map from source canvas
// points to their coordinates (pixel centres at whole numbers). A reduced copy of a picture
// stands in for it when it is drawn much smaller.
struct Sampling {
  const RGBABuffer* pixels = nullptr;
  AffineTransform fromSource;

  // The picture itself stretched over srcRect.
  static Sampling of(const RGBABuffer& picture, const RectF& srcRect);
};

// The picture sampled as given, within the outline of srcRect carried by `map` from source to
// target canvas points, composited over the surface; inside the clip triangle (target canvas
// points) when there is one. A pixel is covered by the area of it inside each edge's line, the
// edges' coverages multiplied; colours are bilinear samples, the picture's edge pixels repeated
// beyond it. Nothing is drawn when a corner lies beyond kFarthestTarget.
void drawThrough(const Sampling& sampling, const RectF& srcRect, const AffineTransform& map,
                 const std::array<PointF, 3>* clip, const Surface& surface);

// The picture (stretched over srcRect, carried by the triangle's map from source to target
// canvas points) composited inside the triangle's clip. A pixel is covered by the area of it
// inside each edge's line, the three multiplied, and likewise by the picture's own outline;
// nothing is drawn when a clip corner lies beyond kFarthestTarget.
void drawTriangle(const RGBABuffer& picture, const RectF& srcRect, const Triangle& triangle,
                  const Surface& surface);

}  // namespace lumatel::MeshWarp
