/*
 * Scans the pixels of a box around the circle and recolours those that pass a chain of tests:
 * inside the radius, on an existing tile, not transparent, red enough. Colours are divided by
 * alpha for the tests and the mixing, then multiplied back. Reading goes through the shared tile;
 * a writable one is requested only for a pixel whose bytes differ.
 */
#include "engine/tools/RedEye.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ByteConversion.h"

namespace lumatel::RedEye {
namespace {

// Whole pixels from doubles, held where a corner plus a side cannot overflow.
std::int64_t wholePixels(double v) {
  return static_cast<std::int64_t>(std::clamp(v, -0x1p60, 0x1p60));
}

}  // namespace

std::int64_t fix(TileSet& raster, PointF center, double radius, double darken) {
  // NaN must stop here, as casting it to an integer is undefined; infinities from 2 * r are
  // clamped later.
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius)) return 0;
  const double r = radius;
  const TileGrid& grid = raster.grid();
  const std::int64_t side = wholePixels(std::trunc(2 * r + 3));
  const IRect box = IRect{wholePixels(std::trunc(center.x - r - 1)),
                          wholePixels(std::trunc(center.y - r - 1)), side, side}
                        .intersection(IRect{0, 0, grid.width(), grid.height()});
  if (box.isEmpty()) return 0;
  // The fade spans the outer quarter of the radius, or what there is of it for small pupils.
  const double fadeWidth = 0.25 * r;
  std::int64_t changed = 0;
  for (std::int64_t y = box.y; y < box.maxY(); ++y) {
    for (std::int64_t x = box.x; x < box.maxX(); ++x) {
      const double ex = static_cast<double>(x) + 0.5 - center.x;
      const double ey = static_cast<double>(y) + 0.5 - center.y;
      const double d = std::sqrt(ex * ex + ey * ey);
      if (d > r) continue;
      const int index = grid.index(static_cast<int>(x), static_cast<int>(y));
      const TilePtr& tile = raster.tile(index);
      if (!tile) continue;
      const std::size_t at =
          (static_cast<std::size_t>(y & (kTileSize - 1)) * kTileSize + (x & (kTileSize - 1))) * 4;
      const std::uint8_t* p = tile->pixels() + at;
      const double a = p[3];
      if (a == 0) continue;
      // The skip of zero alpha above keeps this division defined.
      const double red = p[0] / a;
      if (red < 0.25) continue;
      const double green = p[1] / a, blue = p[2] / a;
      const double redness = red - std::max(green, blue);
      if (redness < 0.12) continue;
      if ((green + blue) * 1.4 * 0.5 > red) continue;
      // With r = 8 the fade is 2 pixels wide, so d = 7 gives 0.5; below r = 4 the distance to the
      // rim is used undivided.
      double e = r - d;
      if (fadeWidth >= 1) e = e / fadeWidth;
      e = std::min(e, 1.0);
      // Full strength from a redness of 0.4; the least accepted, 0.12, gives 0.3.
      const double w = std::min(2.5 * redness, 1.0) * e;
      const double newRed = red + w * ((green + blue) * 0.5 * (1 - 0.6 * darken) - red);
      const double newGreen = green * (1 - w * 0.3 * darken);
      const double newBlue = blue * (1 - w * 0.3 * darken);
      const auto byte = [&](double v) { return static_cast<std::uint8_t>(clampUnit(v) * a + 0.5); };
      const RGBA8 next{byte(newRed), byte(newGreen), byte(newBlue), p[3]};
      if (next[0] == p[0] && next[1] == p[1] && next[2] == p[2]) continue;
      // p is not read after this call, which may give the tile new memory.
      std::copy(next.begin(), next.end(), raster.writable(index).pixels() + at);
      ++changed;
    }
  }
  return changed;
}

}  // namespace lumatel::RedEye
