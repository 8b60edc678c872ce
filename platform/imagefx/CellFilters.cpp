// The filters that lay a pattern of cells from an origin: square and hexagonal pixellation,
// crystallize and pointillize. Every cell's position and jitter depends only on its index
// from the origin, so the same picture and values give the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/BilinearSampler.h"
#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

constexpr double kMaxCellSize = 1e5;

// The plane position of a raster pixel's centre relative to the pattern's origin, y up.
struct PatternFrame {
  double x0, y0;  // the centre of pixel (0, 0)
  double x(int col) const { return x0 + col; }
  double y(int row) const { return y0 - row; }
};

PatternFrame frameOf(const FxPlane& in, PointF origin) {
  return {in.placement.x + 0.5 - origin.x,
          static_cast<double>(in.placement.maxY()) - 0.5 - origin.y};
}

// A cell filter's output: kernel(in, out, frame, size) with the cell size held to
// smallest ... kMaxCellSize; an origin that is not finite leaves the picture.
template <class Kernel>
FxImage cellFilter(const FxImage& image, PointF origin, double size, double smallest,
                   Kernel kernel) {
  const FxPlane in = image.plane();
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return fx::copyOf(in);
  const double s = fx::saneValue(size, smallest, kMaxCellSize, smallest);
  const PatternFrame frame = frameOf(in, origin);
  return fx::deferredOutput(in, [=](const FxPlane& in, FxRaster& out) {
    if (out.width() > 0 && out.height() > 0) kernel(in, out, frame, s);
  });
}

// Runs of consecutive pixels (columns or rows) that fall into the same cell of `size` along
// one axis: cell k holds the pixels whose centre lies in [k size, (k + 1) size).
std::vector<int> runStarts(int count, double size, const std::function<double(int)>& position) {
  std::vector<int> starts;
  double cell = 0;
  for (int i = 0; i < count; ++i) {
    const double k = std::floor(position(i) / size);
    if (i == 0 || k != cell) starts.push_back(i);
    cell = k;
  }
  starts.push_back(count);
  return starts;
}

// Squares of `scale` pixels from the origin, each filled with the mean of its pixels that lie
// in the picture.
FxImage pixellate(const FxImage& image, PointF origin, double scale) {
  return cellFilter(
      image, origin, scale, 1,
      [](const FxPlane& in, FxRaster& out, const PatternFrame& frame, double s) {
        const int w = out.width(), h = out.height();
        const std::vector<int> cols = runStarts(w, s, [&](int c) { return frame.x(c); });
        const std::vector<int> rows = runStarts(h, s, [&](int r) { return frame.y(r); });
        const std::size_t blocks = cols.size() - 1;
        concurrentPerform(rows.size() - 1, [&](std::size_t band) {
          const int r0 = rows[band], r1 = rows[band + 1];
          thread_local std::vector<std::uint64_t> sums;
          sums.assign(blocks * 4, 0);
          for (int r = r0; r < r1; ++r) {
            const std::uint8_t* p = in.raster->row(r);
            for (std::size_t b = 0; b < blocks; ++b) {
              for (int c = cols[b]; c < cols[b + 1]; ++c) {
                for (int k = 0; k < 4; ++k) sums[b * 4 + k] += p[c * 4 + k];
              }
            }
          }
          for (std::size_t b = 0; b < blocks; ++b) {
            const float inverse = 1.0f / static_cast<float>((cols[b + 1] - cols[b]) * (r1 - r0));
            std::uint8_t mean[4];
            for (int k = 0; k < 4; ++k)
              mean[k] = fx::toByte(static_cast<float>(sums[b * 4 + k]) * inverse);
            for (int r = r0; r < r1; ++r) {
              std::uint8_t* target = out.row(r);
              for (int c = cols[b]; c < cols[b + 1]; ++c) std::memcpy(target + c * 4, mean, 4);
            }
          }
        });
      });
}

// A lattice of hexagons `scale` pixels across (flat side to flat side): rows of centres
// scale * sqrt(3) / 2 apart, every other row shifted by half a cell. Each hexagon is filled
// with the mean of its pixels in the picture.
struct HexLattice {
  double across, rowStep;
  explicit HexLattice(double size) : across(size), rowStep(size * std::sqrt(3.0) / 2) {}

  double shift(std::int64_t row) const { return (row & 1) ? across / 2 : 0; }
  // The cell whose centre is nearest; ties go to the lower row, then the lower column.
  void nearest(double x, double y, std::int64_t& row, std::int64_t& col) const {
    const auto below = static_cast<std::int64_t>(std::floor(y / rowStep));
    double best = INFINITY;
    for (std::int64_t j = below; j <= below + 1; ++j) {
      const auto i = static_cast<std::int64_t>(std::floor((x - shift(j)) / across + 0.5));
      const double dx = x - (i * across + shift(j)), dy = y - j * rowStep;
      const double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        row = j;
        col = i;
      }
    }
  }
};

FxImage hexagonalPixellate(const FxImage& image, PointF origin, double scale) {
  return cellFilter(
      image, origin, scale, 1,
      [](const FxPlane& in, FxRaster& out, const PatternFrame& frame, double s) {
        const int w = out.width(), h = out.height();
        const HexLattice lattice(s);
        // Each task owns one row of hexagons: it sums the pixels nearest to its cells, then writes
        // their means. The rows of pixels it looks at reach one lattice row either way.
        const auto lowest =
            static_cast<std::int64_t>(std::floor(frame.y(h - 1) / lattice.rowStep)) - 1;
        const auto highest =
            static_cast<std::int64_t>(std::floor(frame.y(0) / lattice.rowStep)) + 2;
        const auto firstCol = static_cast<std::int64_t>(std::floor(frame.x(0) / s)) - 2;
        const std::size_t cells = static_cast<std::size_t>(std::ceil(w / s)) + 5;
        concurrentPerform(static_cast<std::size_t>(highest - lowest + 1), [&](std::size_t task) {
          const std::int64_t j = lowest + static_cast<std::int64_t>(task);
          const double top = (j + 1) * lattice.rowStep, bottom = (j - 1) * lattice.rowStep;
          const int r0 = std::clamp(static_cast<int>(std::floor(frame.y0 - top)), 0, h);
          const int r1 = std::clamp(static_cast<int>(std::ceil(frame.y0 - bottom)) + 1, 0, h);
          if (r0 >= r1) return;
          thread_local std::vector<std::uint64_t> sums;
          sums.assign(cells * 5, 0);
          const auto visit = [&](const auto& action) {
            for (int r = r0; r < r1; ++r) {
              for (int c = 0; c < w; ++c) {
                std::int64_t row = 0, col = 0;
                lattice.nearest(frame.x(c), frame.y(r), row, col);
                if (row == j) action(r, c, static_cast<std::size_t>(col - firstCol) * 5);
              }
            }
          };
          visit([&](int r, int c, std::size_t cell) {
            const std::uint8_t* p = in.raster->row(r) + c * 4;
            for (int k = 0; k < 4; ++k) sums[cell + k] += p[k];
            ++sums[cell + 4];
          });
          visit([&](int r, int c, std::size_t cell) {
            const float inverse = 1.0f / static_cast<float>(sums[cell + 4]);
            std::uint8_t* target = out.row(r) + c * 4;
            for (int k = 0; k < 4; ++k)
              target[k] = fx::toByte(static_cast<float>(sums[cell + k]) * inverse);
          });
        });
      });
}

// Two numbers in 0...1 that only the cell's index decides (a SplitMix64 hash).
void cellJitter(std::int64_t i, std::int64_t k, double& jx, double& jy) {
  const auto mix = [](std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  const std::uint64_t h = mix(static_cast<std::uint64_t>(i) ^ mix(static_cast<std::uint64_t>(k)));
  jx = static_cast<double>(h >> 11) * 0x1p-53;
  jy = static_cast<double>(mix(h) >> 11) * 0x1p-53;
}

// The jittered points of the cells that a tile's pixels may be nearest to, with the colour of
// the picture at each point.
struct CellPoints {
  std::int64_t i0, k0;
  int across;
  std::vector<double> x, y;
  std::vector<fx::Float4> colour;
};

CellPoints pointsAround(const FxPlane& in, const PatternFrame& frame, double size,
                        double jitterFrom, double jitterSpan, std::int64_t i0, std::int64_t i1,
                        std::int64_t k0, std::int64_t k1) {
  CellPoints points{i0, k0, static_cast<int>(i1 - i0 + 1), {}, {}, {}};
  const fx::BilinearSampler sampler(*in.raster, in.edge);
  for (std::int64_t k = k0; k <= k1; ++k) {
    for (std::int64_t i = i0; i <= i1; ++i) {
      double jx, jy;
      cellJitter(i, k, jx, jy);
      const double px = (i + jitterFrom + jitterSpan * jx) * size;
      const double py = (k + jitterFrom + jitterSpan * jy) * size;
      points.x.push_back(px);
      points.y.push_back(py);
      points.colour.push_back(
          sampler.sample(static_cast<float>(px - frame.x0), static_cast<float>(frame.y0 - py)));
    }
  }
  return points;
}

// Runs body(x0, y0, x1, y1, points) over 64 x 64 tiles, with the points of the cells of `size`
// within `reach` cells of the tile.
template <class Body>
void forEachCellTile(const FxPlane& in, const PatternFrame& frame, double size, int reach,
                     double jitterFrom, double jitterSpan, int w, int h, const Body& body) {
  constexpr int kTile = 64;
  const int across = (w + kTile - 1) / kTile, down = (h + kTile - 1) / kTile;
  concurrentPerform(static_cast<std::size_t>(across * down), [&](std::size_t tile) {
    const int x0 = static_cast<int>(tile % across) * kTile,
              y0 = static_cast<int>(tile / across) * kTile;
    const int x1 = std::min(w, x0 + kTile), y1 = std::min(h, y0 + kTile);
    const auto cell = [&](double v) { return static_cast<std::int64_t>(std::floor(v / size)); };
    const CellPoints points = pointsAround(
        in, frame, size, jitterFrom, jitterSpan, cell(frame.x(x0)) - reach,
        cell(frame.x(x1 - 1)) + reach, cell(frame.y(y1 - 1)) - reach, cell(frame.y(y0)) + reach);
    body(x0, y0, x1, y1, points);
  });
}

// The point nearest to (px, py) among the cells within `reach` of cell (i, k).
std::size_t nearestPoint(const CellPoints& points, double px, double py, std::int64_t i,
                         std::int64_t k, int reach, double& squaredDistance) {
  double best = INFINITY;
  std::size_t nearest = 0;
  for (std::int64_t kk = k - reach; kk <= k + reach; ++kk) {
    for (std::int64_t ii = i - reach; ii <= i + reach; ++ii) {
      const auto index =
          static_cast<std::size_t>((kk - points.k0) * points.across + (ii - points.i0));
      const double dx = points.x[index] - px, dy = points.y[index] - py;
      const double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        nearest = index;
      }
    }
  }
  squaredDistance = best;
  return nearest;
}

// Runs pixel(row, col, points, nearest, squared distance) for every pixel, with the nearest
// of the jittered points of cells of `size` within `reach` cells.
template <class Pixel>
void forEachNearestPoint(const FxPlane& in, const PatternFrame& frame, double size, int reach,
                         double jitterFrom, double jitterSpan, int w, int h, const Pixel& pixel) {
  forEachCellTile(in, frame, size, reach, jitterFrom, jitterSpan, w, h,
                  [&](int x0, int y0, int x1, int y1, const CellPoints& points) {
                    for (int r = y0; r < y1; ++r) {
                      const double py = frame.y(r);
                      const auto k = static_cast<std::int64_t>(std::floor(py / size));
                      for (int c = x0; c < x1; ++c) {
                        const double px = frame.x(c);
                        const auto i = static_cast<std::int64_t>(std::floor(px / size));
                        double distance = 0;
                        const std::size_t nearest =
                            nearestPoint(points, px, py, i, k, reach, distance);
                        pixel(r, c, points, nearest, distance);
                      }
                    }
                  });
}

// Crystallize: one point in each square cell of `radius` pixels, anywhere in it; every pixel
// takes the picture's colour at its nearest point, which makes polygons (Voronoi cells).
// The nearest point lies within two cells of the pixel's own.
FxImage crystallize(const FxImage& image, PointF origin, double radius) {
  return cellFilter(image, origin, radius, 1,
                    [](const FxPlane& in, FxRaster& out, const PatternFrame& frame, double size) {
                      forEachNearestPoint(
                          in, frame, size, 2, 0.0, 1.0, out.width(), out.height(),
                          [&](int r, int c, const CellPoints& points, std::size_t nearest, double) {
                            fx::storePixel(points.colour[nearest], out.row(r) + c * 4);
                          });
                    });
}

// Pointillize: one dot of `radius` in each square cell of twice the radius, its centre in the
// middle half of the cell; a pixel within a dot takes the picture's colour at the dot's centre
// (the nearest dot where they overlap, edges smoothed over a pixel), and the paper between the
// dots is white, as opaque as the picture there. A dot reaches no further than the cells
// next to its own.
FxImage pointillize(const FxImage& image, PointF origin, double radius) {
  return cellFilter(
      image, origin, radius, 0.5,
      [](const FxPlane& in, FxRaster& out, const PatternFrame& frame, double dot) {
        forEachNearestPoint(
            in, frame, 2 * dot, 1, 0.25, 0.5, out.width(), out.height(),
            [&](int r, int c, const CellPoints& points, std::size_t nearest, double distance) {
              const float coverage =
                  static_cast<float>(std::clamp(dot - std::sqrt(distance) + 0.5, 0.0, 1.0));
              const float alpha = in.raster->row(r)[c * 4 + 3];
              const fx::Float4 paper = {alpha, alpha, alpha, alpha};
              fx::storePixel(paper + (points.colour[nearest] - paper) * coverage,
                             out.row(r) + c * 4);
            });
      });
}

}  // namespace

void addCellFilters(std::vector<FxFilterSpec>& filters) {
  const FxValue center = PointF{150, 150};
  filters.push_back({"CIPixellate",
                     {{"inputCenter", center}, {"inputScale", 8.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return pixellate(image, inputs.vector("inputCenter"),
                                        inputs.number("inputScale"));
                     }});
  filters.push_back({"CIHexagonalPixellate",
                     {{"inputCenter", center}, {"inputScale", 8.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return hexagonalPixellate(image, inputs.vector("inputCenter"),
                                                 inputs.number("inputScale"));
                     }});
  filters.push_back({"CICrystallize",
                     {{"inputRadius", 20.0}, {"inputCenter", center}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return crystallize(image, inputs.vector("inputCenter"),
                                          inputs.number("inputRadius"));
                     }});
  filters.push_back({"CIPointillize",
                     {{"inputRadius", 20.0}, {"inputCenter", center}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return pointillize(image, inputs.vector("inputCenter"),
                                          inputs.number("inputRadius"));
                     }});
}

}  // namespace lumatel
