#include "engine/tools/UprightDraw.h"

#include <algorithm>
#include <cmath>

namespace lumatel {
namespace {

// Beyond the pixels a window must hold, so that neither the filter's footprint nor the
// antialiased edge of the window reaches the area drawn: 2 memory pixels and 2 image pixels.
constexpr double kWindowMargin = 2;

}  // namespace

void drawUprightWindow(BitmapContext& context, const Image& image, const RectF& rect,
                       const IRect& reach) {
  if (image.isNull() || rect.isEmpty() || reach.isEmpty()) return;
  const AffineTransform toMemory = context.ctm();
  const double det = toMemory.determinant();
  if (!(det != 0) || !std::isfinite(det)) return;
  const AffineTransform toUser = toMemory.inverted();
  const RectF r = rect.standardized();
  const int iw = image.width(), ih = image.height();
  // Memory point -> image pixel coordinates, y counted down from the image's first row.
  double minU = INFINITY, minV = INFINITY, maxU = -INFINITY, maxV = -INFINITY;
  const double x0 = static_cast<double>(reach.x) - kWindowMargin;
  const double y0 = static_cast<double>(reach.y) - kWindowMargin;
  const double x1 = static_cast<double>(reach.maxX()) + kWindowMargin;
  const double y1 = static_cast<double>(reach.maxY()) + kWindowMargin;
  for (const PointF corner : {PointF{x0, y0}, PointF{x1, y0}, PointF{x1, y1}, PointF{x0, y1}}) {
    const PointF user = toUser.apply(corner);
    const double u = (user.x - r.origin.x) * iw / r.size.width;
    const double v = (user.y - r.origin.y) * ih / r.size.height;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  if (!std::isfinite(minU) || !std::isfinite(maxU) || !std::isfinite(minV) ||
      !std::isfinite(maxV)) {
    return;
  }
  const auto clampTo = [](double value, int limit) {
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(limit)));
  };
  const int wx0 = clampTo(std::floor(minU) - kWindowMargin, iw);
  const int wy0 = clampTo(std::floor(minV) - kWindowMargin, ih);
  const int wx1 = clampTo(std::ceil(maxU) + kWindowMargin, iw);
  const int wy1 = clampTo(std::ceil(maxV) + kWindowMargin, ih);
  if (wx1 <= wx0 || wy1 <= wy0) return;

  context.saveGState();
  if (wx0 == 0 && wy0 == 0 && wx1 == iw && wy1 == ih) {
    context.translateBy(r.origin.x, r.origin.y + r.size.height);
    context.scaleBy(1, -1);
    context.drawImage(image, RectF(0, 0, r.size.width, r.size.height));
  } else if (const auto window = image.cropped(wx0, wy0, wx1 - wx0, wy1 - wy0)) {
    // The window's rectangle in user space, each edge placed as the whole image places it.
    const double left = r.origin.x + r.size.width * wx0 / iw;
    const double right = r.origin.x + r.size.width * wx1 / iw;
    const double top = r.origin.y + r.size.height * wy0 / ih;
    const double bottom = r.origin.y + r.size.height * wy1 / ih;
    context.translateBy(left, bottom);
    context.scaleBy(1, -1);
    context.drawImage(*window, RectF(0, 0, right - left, bottom - top));
  }
  context.restoreGState();
}

}  // namespace lumatel
