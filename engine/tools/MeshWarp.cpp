#include "engine/tools/MeshWarp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/IRect.h"
#include "engine/tools/UprightDraw.h"
#include "platform/graphics/Path.h"

namespace lumatel::MeshWarp {
namespace {

// The overlap that hides the seams antialiased clip edges would leave between neighbours.
constexpr double kClipGrowth = 0.7;

double cross(PointF e1, PointF e2) { return e1.x * e2.y - e2.x * e1.y; }

PointF minus(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }

// The memory pixels the triangle touches, within the memory; nothing when a corner is not
// finite or too far away.
std::optional<IRect> memoryReach(const std::array<PointF, 3>& triangle,
                                 const AffineTransform& toMemory, int width, int height) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const PointF p : triangle) {
    const PointF m = toMemory.apply(p);
    if (!std::isfinite(m.x) || !std::isfinite(m.y)) return std::nullopt;
    if (m.x < -kFarthestTarget || m.y < -kFarthestTarget || m.x > width + kFarthestTarget ||
        m.y > height + kFarthestTarget) {
      return std::nullopt;
    }
    minX = std::min(minX, m.x);
    minY = std::min(minY, m.y);
    maxX = std::max(maxX, m.x);
    maxY = std::max(maxY, m.y);
  }
  const IRect reach = IRect::covering(RectF(minX, minY, maxX - minX, maxY - minY))
                          .intersection(IRect{0, 0, width, height});
  if (reach.isEmpty()) return std::nullopt;
  return reach;
}

void drawTriangle(const Image& image, const RectF& srcRect, const std::array<PointF, 3>& source,
                  const std::array<PointF, 3>& target, BitmapContext& context) {
  const std::optional<AffineTransform> map = triangleMap(source, target);
  if (!map) return;
  for (const PointF p : target) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  }
  const std::array<PointF, 3> clip = grown(target, kClipGrowth);
  const std::optional<IRect> reach =
      memoryReach(clip, context.ctm(), context.width(), context.height());
  if (!reach) return;
  Path outline;
  outline.moveTo(clip[0]);
  outline.lineTo(clip[1]);
  outline.lineTo(clip[2]);
  outline.closeSubpath();
  context.saveGState();
  context.clipToPath(outline);
  context.concatCTM(*map);
  drawUprightWindow(context, image, srcRect, *reach);
  context.restoreGState();
}

}  // namespace

std::optional<AffineTransform> triangleMap(const std::array<PointF, 3>& s,
                                           const std::array<PointF, 3>& d) {
  const PointF e1 = minus(s[1], s[0]), e2 = minus(s[2], s[0]);
  const double det = cross(e1, e2);
  if (!(std::fabs(det) >= 1e-9)) return std::nullopt;
  const PointF f1 = minus(d[1], d[0]), f2 = minus(d[2], d[0]);
  // [a c; b d] takes e1 to f1 and e2 to f2.
  const double a = (f1.x * e2.y - f2.x * e1.y) / det;
  const double c = (f2.x * e1.x - f1.x * e2.x) / det;
  const double b = (f1.y * e2.y - f2.y * e1.y) / det;
  const double dd = (f2.y * e1.x - f1.y * e2.x) / det;
  return AffineTransform{
      a, b, c, dd, d[0].x - a * s[0].x - c * s[0].y, d[0].y - b * s[0].x - dd * s[0].y};
}

std::array<PointF, 3> grown(const std::array<PointF, 3>& t, double by) {
  const PointF c{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
  std::array<PointF, 3> out;
  for (int k = 0; k < 3; ++k) {
    const PointF d = minus(t[k], c);
    const double length = std::max(std::hypot(d.x, d.y), 0.001);
    out[k] = {t[k].x + by * d.x / length, t[k].y + by * d.y / length};
  }
  return out;
}

void draw(const Image& image, const RectF& srcRect, const Lattice& lattice,
          BitmapContext& context) {
  if (lattice.size() < 2 || image.isNull()) return;
  const std::size_t n = lattice.size() - 1;
  const RectF r = srcRect.standardized();
  const double minX = r.origin.x, minY = r.origin.y, w = r.size.width, h = r.size.height;
  const auto sourceAt = [&](std::size_t a, std::size_t b) {
    return PointF{minX + w * static_cast<double>(a) / static_cast<double>(n),
                  minY + h * static_cast<double>(b) / static_cast<double>(n)};
  };
  for (std::size_t j = 0; j < n; ++j) {
    const std::vector<PointF>& top = lattice[j];
    const std::vector<PointF>& bottom = lattice[j + 1];
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 1 >= top.size() || i + 1 >= bottom.size()) break;
      const PointF s00 = sourceAt(i, j), s10 = sourceAt(i + 1, j);
      const PointF s11 = sourceAt(i + 1, j + 1), s01 = sourceAt(i, j + 1);
      const PointF d00 = top[i], d10 = top[i + 1], d11 = bottom[i + 1], d01 = bottom[i];
      drawTriangle(image, srcRect, {s00, s10, s11}, {d00, d10, d11}, context);
      drawTriangle(image, srcRect, {s00, s11, s01}, {d00, d11, d01}, context);
    }
  }
}

}  // namespace lumatel::MeshWarp
