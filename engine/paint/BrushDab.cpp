// The parameters of one dab, drawn in a fixed order from the stroke's generator, and the
// choice of what the dab does with them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/paint/BrushStroke.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

void BrushStroke::dab(const StrokePoint& p) {
  ++dabCount_;
  const BrushSettings& b = brush_;
  // The order of the draws below is what a seed reproduces: size, scatter x and y, opacity,
  // angle, then the spray's particles.
  double sz = b.pressureSize ? b.size * (b.minSize + (1 - b.minSize) * p.pressure) : b.size;
  if (b.sizeJitter > 0) sz *= std::max(0.05, 1 + b.sizeJitter * rng_.signedUnit());
  double x = p.x, y = p.y;
  if (b.scatter > 0) {
    x += b.scatter * sz * rng_.signedUnit();
    y += b.scatter * sz * rng_.signedUnit();
  }
  double op = b.pressureOpacity ? b.opacity * p.pressure : b.opacity;
  if (b.opacityJitter > 0) op *= 1 - b.opacityJitter * rng_.unit();
  const double ff = b.pressureFlow ? std::max(p.pressure, 0.02) : 1.0;
  double ang = b.angle;
  if (b.angleJitter > 0) ang += b.angleJitter * 180 * rng_.signedUnit();

  // A canvas reshaped under the stroke, or a point off every canvas, paints nothing.
  if (canvasChanged() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(sz)) return;
  const SelectionPtr& selection = document_.selection();
  selection_ = selection ? selection->data() : nullptr;
  selectionWidth_ = selection ? selection->width() : 0;
  selectionHeight_ = selection ? selection->height() : 0;

  switch (b.kind) {
    case BrushKind::paint:
    case BrushKind::erase:
      paintDab(p, x, y, sz, op, b.flow * ff, ang);
      break;
    case BrushKind::smudge:
      smudge(x, y, sz);
      break;
    case BrushKind::blur:
      blur(x, y, sz);
      break;
  }
}

void BrushStroke::paintDab(const StrokePoint& p, double x, double y, double diameter,
                           double opacity, double flow, double angle) {
  const BrushSettings& b = brush_;
  if (!b.spray) {
    stamp(x, y, diameter / 2, b.hardness, opacity, flow, angle, b.roundness, b.texture > 0);
    return;
  }
  // A cloud of small round particles, uniform over the disc of the dab, in place of the disc.
  const double count = std::round(std::max(p.pressure, 0.05) * b.sprayDensity);
  const int particles = std::max(1, static_cast<int>(count));
  const double radius = diameter / 2;
  for (int i = 0; i < particles; ++i) {
    const double u1 = rng_.unit(), u2 = rng_.unit(), u3 = rng_.unit();
    const double rho = std::sqrt(u1) * radius;
    const double theta = 2 * std::numbers::pi * u2;
    const double particle = (0.6 + 0.8 * u3) * b.particleSize;
    stamp(x + std::cos(theta) * rho, y + std::sin(theta) * rho, particle / 2, 0.8, opacity, flow, 0,
          1, false);
  }
}

}  // namespace lumatel
