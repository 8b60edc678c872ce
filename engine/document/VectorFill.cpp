// The pixels of a fill layer: a solid colour, linear and radial gradients interpolated in
// premultiplied form, and four patterns, computed for every pixel centre of the canvas. Tiles
// are computed in parallel; within a tile, terms that depend only on the column are computed
// once per tile and terms that depend only on the row once per row.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/core/ByteConversion.h"
#include "engine/document/VectorRender.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::VectorRender {
namespace {

// The premultiplied components of a straight colour, as given (not bounded).
struct Premultiplied {
  double c[4];
  explicit Premultiplied(const RGBA& color)
      : c{color.r * color.a, color.g * color.a, color.b * color.a, color.a} {}
};

// Four bytes from premultiplied components in 0...1, each times 255 rounded half away from
// zero and bounded, a colour byte lowered to the alpha byte where it would exceed it (colour
// components beyond 1 would otherwise break the premultiplied form).
inline std::array<std::uint8_t, 4> bytesOf(const double p[4]) {
  const std::uint8_t a = roundedByte(p[3] * 255.0);
  return {std::min(roundedByte(p[0] * 255.0), a), std::min(roundedByte(p[1] * 255.0), a),
          std::min(roundedByte(p[2] * 255.0), a), a};
}

RGBA8 bytesOf(const RGBA& color) { return bytesOf(Premultiplied(color).c); }

std::uint32_t wordOf(const RGBA8& bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes.data(), 4);
  return word;
}

// A position bounded to 0...1; not a number gives 0.
inline double unitPosition(double t) { return t > 0 ? (t < 1 ? t : 1) : 0; }

// A value in byte units rounded half away from zero and bounded to 0...255 (not a number gives
// 0). Written without branches or library calls, so that row loops vectorise: after the
// bounds, the fraction above the whole part is exact, and twice it is 1 or more from a half on.
inline int byteOf(double v) {
  v = v > 0 ? v : 0;
  v = v < 255 ? v : 255;
  const int whole = static_cast<int>(v);
  return whole + static_cast<int>((v - whole) * 2);
}

// floor(x) as an integer, for |x| well inside the 64-bit range (pattern cell indices of a
// canvas are below 2^21).
inline std::int64_t floorOf(double x) {
  const auto whole = static_cast<std::int64_t>(x);
  return whole - (x < static_cast<double>(whole) ? 1 : 0);
}

double radians(double degrees) {
  // An angle that is not finite counts as 0, so that no term of the fill is undefined.
  return std::isfinite(degrees) ? degrees * std::numbers::pi / 180 : 0;
}

// Every kernel fills `count` pixels of one tile row from the canvas pixel (x0, y) on, given the
// column terms it computed for the tile (columns(x0, count, terms)).
template <class Kernel>
void fillTiles(const Kernel& kernel, TileSet& into) {
  const TileGrid& grid = into.grid();
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t i) {
    const int index = static_cast<int>(i);
    const IRect rect = grid.rect(index);
    const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
    const int width = static_cast<int>(rect.w), height = static_cast<int>(rect.h);
    // Every byte is written below, pixels beyond the canvas as zeros.
    auto tile = std::make_shared<Tile>(Tile::Uninitialized{});
    double columns[kTileSize];
    kernel.columns(x0, width, columns);
    for (int ty = 0; ty < kTileSize; ++ty) {
      std::uint8_t* row = tile->row(ty);
      if (ty >= height) {
        std::memset(row, 0, kTileRowBytes);
        continue;
      }
      kernel.row(row, y0 + ty, columns, width);
      std::memset(row + static_cast<std::size_t>(width) * 4, 0,
                  static_cast<std::size_t>(kTileSize - width) * 4);
    }
    into.setTile(index, std::move(tile));
  });
}

// The pixels of a gradient row from their positions: premultiplied start + t delta, each
// pixel built as one little-endian word (r, g, b, a in memory) so that the loop vectorises.
// Cloned for AVX2, whose results are the same to the bit (no fused multiply-add).
__attribute__((target_clones("avx2", "default"))) void gradientRow(std::uint8_t* out,
                                                                   const double* t, int count,
                                                                   const double* start,
                                                                   const double* delta) {
  std::uint32_t words[kTileSize];
  for (int i = 0; i < count; ++i) {
    const std::uint32_t a = byteOf((start[3] + t[i] * delta[3]) * 255.0);
    const std::uint32_t r =
        std::min<std::uint32_t>(byteOf((start[0] + t[i] * delta[0]) * 255.0), a);
    const std::uint32_t g =
        std::min<std::uint32_t>(byteOf((start[1] + t[i] * delta[1]) * 255.0), a);
    const std::uint32_t b =
        std::min<std::uint32_t>(byteOf((start[2] + t[i] * delta[2]) * 255.0), a);
    words[i] = r | g << 8 | b << 16 | a << 24;
  }
  std::memcpy(out, words, static_cast<std::size_t>(count) * 4);
}

// The positions of a linear gradient's row from its column terms.
__attribute__((target_clones("avx2", "default"))) void linearPositions(double* t,
                                                                       const double* columns,
                                                                       double rowTerm,
                                                                       double extent, int count) {
  for (int i = 0; i < count; ++i) t[i] = unitPosition((columns[i] + rowTerm) / extent + 0.5);
}

// The positions of a radial gradient's row from its squared column distances.
__attribute__((target_clones("avx2", "default"))) void radialPositions(double* t,
                                                                       const double* columns,
                                                                       double rowTerm,
                                                                       double radius, int count) {
  for (int i = 0; i < count; ++i) t[i] = unitPosition(std::sqrt(columns[i] + rowTerm) / radius);
}

// The colour at position t of a gradient between two premultiplied colours.
struct GradientColors {
  double start[4], delta[4];
  GradientColors(const RGBA& c0, const RGBA& c1) {
    const Premultiplied p0(c0), p1(c1);
    for (int k = 0; k < 4; ++k) {
      start[k] = p0.c[k];
      delta[k] = p1.c[k] - p0.c[k];
    }
  }
  void writeRow(std::uint8_t* out, const double* t, int count) const {
    gradientRow(out, t, count, start, delta);
  }
};

// t = ((px - W/2) cos θ + (py - H/2) sin θ) / L + 0.5, L the canvas's extent along θ: the
// gradient runs through the canvas centre and reaches its ends at the extreme corners.
struct LinearKernel {
  GradientColors colors;
  double cosine, sine, halfWidth, halfHeight, extent;

  LinearKernel(const FillSpec& spec, const RGBA& c0, const RGBA& c1, const TileGrid& grid)
      : colors(c0, c1) {
    const double theta = radians(spec.angle);
    cosine = std::cos(theta);
    sine = std::sin(theta);
    halfWidth = grid.width() / 2.0;
    halfHeight = grid.height() / 2.0;
    extent = std::fabs(cosine) * grid.width() + std::fabs(sine) * grid.height();
  }
  void columns(int x0, int count, double* terms) const {
    for (int i = 0; i < count; ++i) terms[i] = (x0 + i + 0.5 - halfWidth) * cosine;
  }
  void row(std::uint8_t* out, int y, const double* terms, int count) const {
    const double rowTerm = (y + 0.5 - halfHeight) * sine;
    double t[kTileSize];
    linearPositions(t, terms, rowTerm, extent, count);
    colors.writeRow(out, t, count);
  }
};

// t = distance to the centre / R, R at least one pixel.
struct RadialKernel {
  GradientColors colors;
  double centerX, centerY, radius;

  RadialKernel(const FillSpec& spec, const RGBA& c0, const RGBA& c1, const TileGrid& grid)
      : colors(c0, c1) {
    centerX = spec.centerX * grid.width();
    centerY = spec.centerY * grid.height();
    const double r = spec.radius * std::max(grid.width(), grid.height());
    radius = r > 1 ? r : 1;
  }
  void columns(int x0, int count, double* terms) const {
    for (int i = 0; i < count; ++i) {
      const double dx = x0 + i + 0.5 - centerX;
      terms[i] = dx * dx;
    }
  }
  void row(std::uint8_t* out, int y, const double* terms, int count) const {
    const double dy = y + 0.5 - centerY;
    const double dy2 = dy * dy;
    double t[kTileSize];
    radialPositions(t, terms, dy2, radius, count);
    colors.writeRow(out, t, count);
  }
};

// Patterns choose between the two colours' words per pixel.
struct PatternColors {
  std::uint32_t first, second;
  void write(std::uint8_t* out, bool isFirst) const {
    const std::uint32_t word = isFirst ? first : second;
    std::memcpy(out, &word, 4);
  }
};

bool isEven(std::int64_t whole) { return (whole & 1) == 0; }

// Squares of s pixels from the canvas's top-left corner, which is a first-colour square.
struct CheckerKernel {
  PatternColors colors;
  double scale;
  void columns(int x0, int count, double* terms) const {
    for (int i = 0; i < count; ++i) terms[i] = isEven(floorOf((x0 + i + 0.5) / scale)) ? 0 : 1;
  }
  void row(std::uint8_t* out, int y, const double* terms, int count) const {
    const double rowParity = isEven(floorOf((y + 0.5) / scale)) ? 0 : 1;
    for (int i = 0; i < count; ++i) colors.write(out + i * 4, terms[i] == rowParity);
  }
};

// Stripes s pixels wide across the direction θ, counted from the canvas origin.
struct StripesKernel {
  PatternColors colors;
  double scale, cosine, sine;
  void columns(int x0, int count, double* terms) const {
    for (int i = 0; i < count; ++i) terms[i] = (x0 + i + 0.5) * cosine;
  }
  void row(std::uint8_t* out, int y, const double* terms, int count) const {
    const double rowTerm = (y + 0.5) * sine;
    for (int i = 0; i < count; ++i) {
      colors.write(out + i * 4, isEven(floorOf((terms[i] + rowTerm) / scale)));
    }
  }
};

// One hard-edged dot of radius 0.3 s in the middle of every cell.
struct DotsKernel {
  PatternColors colors;
  double scale;
  static double offsetSquared(double p, double scale) {
    const double cell = p / scale;
    const double u = cell - static_cast<double>(floorOf(cell)) - 0.5;
    return u * u;
  }
  void columns(int x0, int count, double* terms) const {
    for (int i = 0; i < count; ++i) terms[i] = offsetSquared(x0 + i + 0.5, scale);
  }
  void row(std::uint8_t* out, int y, const double* terms, int count) const {
    const double v2 = offsetSquared(y + 0.5, scale);
    for (int i = 0; i < count; ++i) colors.write(out + i * 4, terms[i] + v2 < 0.09);
  }
};

// Lines max(s / 12, 1) wide along the left and top edge of every cell.
struct GridKernel {
  PatternColors colors;
  double scale, lineWidth;
  void columns(int x0, int count, double* terms) const {
    for (int i = 0; i < count; ++i) terms[i] = std::fmod(x0 + i + 0.5, scale) < lineWidth ? 1 : 0;
  }
  void row(std::uint8_t* out, int y, const double* terms, int count) const {
    const bool onLine = std::fmod(y + 0.5, scale) < lineWidth;
    for (int i = 0; i < count; ++i) colors.write(out + i * 4, onLine || terms[i] != 0);
  }
};

void fillPattern(const FillSpec& spec, const RGBA& c0, const RGBA& c1, TileSet& into) {
  const double scale = spec.scale > 2 ? spec.scale : 2;
  const PatternColors colors{wordOf(bytesOf(c0)), wordOf(bytesOf(c1))};
  switch (spec.pattern) {
    case PatternKind::checker:
      return fillTiles(CheckerKernel{colors, scale}, into);
    case PatternKind::stripes: {
      const double theta = radians(spec.angle);
      return fillTiles(StripesKernel{colors, scale, std::cos(theta), std::sin(theta)}, into);
    }
    case PatternKind::dots:
      return fillTiles(DotsKernel{colors, scale}, into);
    case PatternKind::grid:
      return fillTiles(GridKernel{colors, scale, std::max(scale / 12, 1.0)}, into);
  }
}

}  // namespace

TileSet fill(const FillSpec& spec, const TileGrid& grid) {
  TileSet tiles(grid);
  RGBA c0 = spec.color1, c1 = spec.color2;
  if (spec.reverse) std::swap(c0, c1);
  switch (spec.kind) {
    case FillKind::solid:
      // Every byte of every tile, beyond the canvas too, whatever the colour's alpha.
      tiles.fillAll(bytesOf(c0));
      break;
    case FillKind::linearGradient:
      fillTiles(LinearKernel(spec, c0, c1, grid), tiles);
      break;
    case FillKind::radialGradient:
      fillTiles(RadialKernel(spec, c0, c1, grid), tiles);
      break;
    case FillKind::pattern:
      fillPattern(spec, c0, c1, tiles);
      break;
  }
  return tiles;
}

}  // namespace lumatel::VectorRender
