// The distortions around a centre: twirl, bump (pinch or bulge), vortex and circle splash.
// Each output pixel samples the input, bilinearly and through the edge rule, at a point
// displaced from its own; outside the radius nothing moves.
#include <cmath>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/BilinearSampler.h"
#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

constexpr double kMaxDistortionRadius = 1e6;
constexpr double kMaxTurn = 1e4;  // radians: about 1600 turns

// Where a distortion centred at (cx, cy) (raster coordinates) takes each output pixel's
// sample from: `offset(u, v, du, dv)` gets the pixel's position relative to the centre with y
// pointing up (v = cy - row) and returns the displacement, also y up. Displacements rather
// than positions keep an undistorted pixel exactly where it was.
template <class Offset>
FxImage remap(const FxPlane& in, PointF center, Offset offset) {
  return fx::deferredOutput(
      in, [center, offset = std::move(offset)](const FxPlane& in, FxRaster& out) {
        const int w = out.width(), h = out.height();
        if (w == 0 || h == 0) return;
        const fx::BilinearSampler sampler(*in.raster, in.edge);
        const double cx = center.x, cy = center.y;
        constexpr int kTile = 64;
        const int across = (w + kTile - 1) / kTile, down = (h + kTile - 1) / kTile;
        concurrentPerform(static_cast<std::size_t>(across * down), [&](std::size_t tile) {
          const int x0 = static_cast<int>(tile % across) * kTile;
          const int y0 = static_cast<int>(tile / across) * kTile;
          for (int y = y0; y < std::min(h, y0 + kTile); ++y) {
            std::uint8_t* row = out.row(y);
            const double v = cy - y;
            for (int x = x0; x < std::min(w, x0 + kTile); ++x) {
              double du = 0, dv = 0;
              offset(x - cx, v, du, dv);
              fx::storePixel(sampler.sample(static_cast<float>(x + du), static_cast<float>(y - dv)),
                             row + x * 4);
            }
          }
        });
      });
}

// A rotation by `turn(distance)` radians about the centre within the radius: the content
// turns counter-clockwise for positive angles, so each pixel samples the point turned back.
template <class Turn>
FxImage swirl(const FxImage& image, PointF center, double radius, const Turn& turn) {
  const FxPlane in = image.plane();
  const double r = fx::saneValue(radius, 0, kMaxDistortionRadius, 0);
  if (r <= 0 || !std::isfinite(center.x) || !std::isfinite(center.y)) return fx::copyOf(in);
  return remap(in, fx::rasterPoint(in, center), [=](double u, double v, double& du, double& dv) {
    const double distance = std::hypot(u, v);
    if (distance >= r) return;
    const double angle = -turn(1 - distance / r);
    if (angle == 0) return;
    const double cs = std::cos(angle), sn = std::sin(angle);
    du = u * cs - v * sn - u;
    dv = u * sn + v * cs - v;
  });
}

// Twirl: the full angle at the centre easing to none at the radius, t = 1 - d / r eased as
// t^2 (3 - 2t), so the edge of the twirl blends smoothly into the still picture.
FxImage twirlDistortion(const FxImage& image, PointF center, double radius, double angle) {
  const double a = fx::saneValue(angle, -kMaxTurn, kMaxTurn, 0);
  return swirl(image, center, radius, [a](double t) { return a * t * t * (3 - 2 * t); });
}

// Vortex: the angle falls off as t^2, steeply near the centre, which winds many turns into
// tight spiral arms.
FxImage vortexDistortion(const FxImage& image, PointF center, double radius, double angle) {
  const double a = fx::saneValue(angle, -kMaxTurn, kMaxTurn, 0);
  return swirl(image, center, radius, [a](double t) { return a * t * t; });
}

// Bump: within the radius each pixel samples c + (p - c) f with f = 1 - scale (1 - d^2/r^2)^2.
// Positive scales magnify the middle (bulge), negative ones shrink it (pinch); f is 1 with a
// flat slope at the radius, and the mapping never folds over for scales in -1...1.
FxImage bumpDistortion(const FxImage& image, PointF center, double radius, double scale) {
  const FxPlane in = image.plane();
  const double r = fx::saneValue(radius, 0, kMaxDistortionRadius, 0);
  const double k = fx::saneValue(scale, -10, 10, 0);
  if (r <= 0 || k == 0 || !std::isfinite(center.x) || !std::isfinite(center.y)) {
    return fx::copyOf(in);
  }
  const double r2 = r * r;
  return remap(in, fx::rasterPoint(in, center), [=](double u, double v, double& du, double& dv) {
    const double d2 = u * u + v * v;
    if (d2 >= r2) return;
    const double falloff = 1 - d2 / r2;
    const double shrink = -k * falloff * falloff;
    du = u * shrink;
    dv = v * shrink;
  });
}

// Circle splash: inside the circle nothing moves; outside, each pixel takes the colour of the
// circle's rim in its own direction, c + (p - c) r / d, streaking the rim outwards.
FxImage circleSplashDistortion(const FxImage& image, PointF center, double radius) {
  const FxPlane in = image.plane();
  const double r = fx::saneValue(radius, 0, kMaxDistortionRadius, 0);
  if (!std::isfinite(center.x) || !std::isfinite(center.y)) return fx::copyOf(in);
  return remap(in, fx::rasterPoint(in, center), [=](double u, double v, double& du, double& dv) {
    const double distance = std::hypot(u, v);
    if (distance <= r) return;
    const double scale = r / distance - 1;
    du = u * scale;
    dv = v * scale;
  });
}

}  // namespace

void addDistortionFilters(std::vector<FxFilterSpec>& filters) {
  const FxValue center = PointF{150, 150};
  filters.push_back({"CITwirlDistortion",
                     {{"inputCenter", center}, {"inputRadius", 300.0}, {"inputAngle", 3.14159}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return twirlDistortion(image, inputs.vector("inputCenter"),
                                              inputs.number("inputRadius"),
                                              inputs.number("inputAngle"));
                     }});
  filters.push_back({"CIVortexDistortion",
                     {{"inputCenter", center}, {"inputRadius", 300.0}, {"inputAngle", 56.55}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return vortexDistortion(image, inputs.vector("inputCenter"),
                                               inputs.number("inputRadius"),
                                               inputs.number("inputAngle"));
                     }});
  filters.push_back({"CIBumpDistortion",
                     {{"inputCenter", center}, {"inputRadius", 300.0}, {"inputScale", 0.5}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return bumpDistortion(image, inputs.vector("inputCenter"),
                                             inputs.number("inputRadius"),
                                             inputs.number("inputScale"));
                     }});
  filters.push_back({"CICircleSplashDistortion",
                     {{"inputCenter", center}, {"inputRadius", 150.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return circleSplashDistortion(image, inputs.vector("inputCenter"),
                                                     inputs.number("inputRadius"));
                     }});
}

}  // namespace lumatel
