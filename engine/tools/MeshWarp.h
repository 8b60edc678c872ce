// Drawing an image through a dense grid of target points: each grid cell is two triangles, each
// drawn through the affine map of its corners under a clip to its slightly grown outline.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace lumatel::MeshWarp {

// n + 1 rows of n + 1 points: row j, column i is where the source point at (i / n, j / n) of the
// source rectangle goes.
using Lattice = std::vector<std::vector<PointF>>;

// Targets further than this from the context's memory, in memory pixels, are left undrawn:
// nothing but a fold of the lattice puts a point there, and no rasteriser should see it.
inline constexpr double kFarthestTarget = double(1 << 22);

// Draws the image, stretched upright over srcRect, through the lattice into the context (whose
// transform maps canvas points, y downward). Cells run row by row from the top, each left to
// right; a cell's first triangle takes its top-left, top-right and bottom-right corners, the
// second its top-left, bottom-right and bottom-left. A triangle is skipped when its source is
// degenerate (twice its area below 1e-9), when a target corner is not finite or lies beyond
// kFarthestTarget, and when its clip misses the memory. Fewer than two rows draw nothing, and
// a cell whose rows lack one of its corners is skipped. The context's state is as it was after.
void draw(const Image& image, const RectF& srcRect, const Lattice& lattice, BitmapContext& context);

// The affine map T with T(source[k]) = target[k] for k = 0, 1, 2; nothing when the source
// triangle is degenerate (|e1 x e2| < 1e-9 for its edges from the first corner).
std::optional<AffineTransform> triangleMap(const std::array<PointF, 3>& source,
                                           const std::array<PointF, 3>& target);

// The triangle grown outward by `by` pixels: each corner p moves to
// p + by (p - c) / max(|p - c|, 0.001), c the centroid.
std::array<PointF, 3> grown(const std::array<PointF, 3>& triangle, double by);

}  // namespace lumatel::MeshWarp
