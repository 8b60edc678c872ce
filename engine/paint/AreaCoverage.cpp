#include "engine/paint/AreaCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// One edge of a polygon, from its start to its end.
struct Edge {
  double x0, y0, x1, y1;
};

// What an edge adds at column x of a row: the coverage of pixel x and of every pixel after it
// changes by `value` (a prefix sum along the row gives each pixel's signed covered area).
struct Cell {
  int x;
  float value;
  bool operator<(const Cell& other) const { return x < other.x; }
};

// The cells of the rows of one band, reused by each thread.
struct BandCells {
  std::vector<std::vector<Cell>> rows;
};

BandCells& bandCells() {
  thread_local BandCells cells;
  return cells;
}

// A piece of an edge inside one row: from xa to xb, covering dy of the row (signed), added to
// the row's cells. Left of the canvas the piece covers every pixel of the row to its right;
// beyond its right edge it covers none.
void addPiece(std::vector<Cell>& cells, double xa, double xb, double dy, int width) {
  double lo = std::min(xa, xb), hi = std::max(xa, xb);
  if (lo >= width) return;
  if (hi <= 0 || hi == lo) {
    const double x = std::clamp(lo, 0.0, static_cast<double>(width));
    const int c = static_cast<int>(std::floor(x));
    if (c >= width) return;
    const double inside = x - c;  // the part of cell c left of the piece
    cells.push_back({c, static_cast<float>(dy * (1 - inside))});
    cells.push_back({c + 1, static_cast<float>(dy * inside)});
    return;
  }
  const double perX = dy / (hi - lo);
  if (lo < 0) {
    cells.push_back({0, static_cast<float>(perX * (std::min(hi, 0.0) - lo))});
    lo = 0;
  }
  hi = std::min(hi, static_cast<double>(width));
  for (int c = static_cast<int>(std::floor(lo)); c < width && c < hi; ++c) {
    const double from = std::max(lo, static_cast<double>(c));
    const double to = std::min(hi, static_cast<double>(c) + 1);
    if (!(to > from)) continue;
    const double part = perX * (to - from);
    const double middle = (from + to) / 2 - c;
    cells.push_back({c, static_cast<float>(part * (1 - middle))});
    cells.push_back({c + 1, static_cast<float>(part * middle)});
  }
}

// The pieces of an edge in rows [first, end) of the canvas, into the band's rows.
void addEdge(BandCells& band, const Edge& e, int first, int end, int width) {
  const bool down = e.y1 > e.y0;
  const double top = down ? e.y0 : e.y1, bottom = down ? e.y1 : e.y0;
  const double xTop = down ? e.x0 : e.x1, xBottom = down ? e.x1 : e.x0;
  const double sign = down ? 1.0 : -1.0;
  const double perY = (xBottom - xTop) / (bottom - top);
  const int rowFrom = static_cast<int>(std::floor(std::clamp(top, double(first), double(end))));
  const int rowEnd = static_cast<int>(std::ceil(std::clamp(bottom, double(first), double(end))));
  for (int row = rowFrom; row < rowEnd; ++row) {
    const double ya = std::max(top, static_cast<double>(row));
    const double yb = std::min(bottom, static_cast<double>(row) + 1);
    if (!(yb > ya)) continue;
    const double xa = xTop + (ya - top) * perY, xb = xTop + (yb - top) * perY;
    addPiece(band.rows[static_cast<std::size_t>(row - first)], xa, xb, sign * (yb - ya), width);
  }
}

// As the drawing layer counts coverage: a whole pixel is 256, the signed area rounded down and
// then its size taken, at most 255. On the grid of points the exact areas are multiples of 1/32
// of a level, so a 64th lifts the sum's rounding dust before rounding down.
std::uint8_t coverageByte(double signedArea) {
  const double level = std::fabs(std::floor(signedArea * 256 + 1.0 / 64));
  return level >= 255 ? 255 : static_cast<std::uint8_t>(level);
}

// As the drawing layer places points: on a grid of 1/64 pixel. Coordinates are first held to
// a trillion pixels either way, so that the grid and every step after it stay finite; beyond
// that nothing can be told apart on any canvas.
double onGrid(double v) {
  constexpr double kFar = 1e12;
  return std::round(std::clamp(v, -kFar, kFar) * 64) / 64;
}

// The columns of one row holding non-zero coverage: [first, last], empty while first > last.
struct Extent {
  int first, last;
  void add(int from, int to) {  // columns [from, to)
    first = std::min(first, from);
    last = std::max(last, to - 1);
  }
};

// Bytes [from, to) of a row set to one value, or to the larger of it and the floor's bytes.
void fillRun(std::uint8_t* row, const std::uint8_t* floor, int floorWidth, int from, int to,
             std::uint8_t value) {
  if (to <= from) return;
  if (!floor || from >= floorWidth) {
    std::memset(row + from, value, static_cast<std::size_t>(to - from));
    return;
  }
  const int shared = std::min(to, floorWidth);
  int x = from;
  // Sixteen bytes at a time: the comparison compiles to the byte-wise maximum.
  typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
  Bytes16 level;
  std::memset(&level, value, sizeof level);
  for (; x + 16 <= shared; x += 16) {
    Bytes16 under;
    std::memcpy(&under, floor + x, sizeof under);
    const Bytes16 higher = under > level ? under : level;
    std::memcpy(row + x, &higher, sizeof higher);
  }
  for (; x < shared; ++x) row[x] = std::max(value, floor[x]);
  if (shared < to) std::memset(row + shared, value, static_cast<std::size_t>(to - shared));
}

// One row from its cells: the prefix sum of their values, constant between them.
void sweepRow(std::vector<Cell>& cells, std::uint8_t* row, const std::uint8_t* floor,
              int floorWidth, int width, Extent& extent) {
  std::sort(cells.begin(), cells.end());
  double sum = 0;
  int from = 0;
  const auto run = [&](int to, std::uint8_t value) {
    if (value != 0 && to > from) extent.add(from, to);
    fillRun(row, floor, floorWidth, from, to, value);
    from = to;
  };
  for (std::size_t i = 0; i < cells.size();) {
    const int x = cells[i].x;
    if (x >= width) break;
    run(x, coverageByte(sum));
    for (; i < cells.size() && cells[i].x == x; ++i) sum += cells[i].value;
    run(x + 1, coverageByte(sum));
  }
  run(width, coverageByte(sum));
}

}  // namespace

IRect fillAreaCoverage(std::span<const std::vector<PointF>> polygons, CoverageMask& mask,
                       const CoverageMask* floor) {
  const int width = mask.width(), height = mask.height();
  if (width == 0 || height == 0) return IRect::zero;
  std::vector<Edge> edges;
  for (const std::vector<PointF>& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const PointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
          !std::isfinite(b.y)) {
        continue;
      }
      const Edge e{onGrid(a.x), onGrid(a.y), onGrid(b.x), onGrid(b.y)};
      if (e.y0 == e.y1 || std::max(e.y0, e.y1) <= 0 || std::min(e.y0, e.y1) >= height) continue;
      edges.push_back(e);
    }
  }
  // The edges each band of rows meets, by the bands their rows span.
  const int bands = (height + kMaskRowsPerBand - 1) / kMaskRowsPerBand;
  std::vector<std::vector<int>> edgesOfBand(static_cast<std::size_t>(bands));
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    const double top = std::max(0.0, std::min(e.y0, e.y1));
    const double bottom = std::min(static_cast<double>(height), std::max(e.y0, e.y1));
    const int first = static_cast<int>(top) / kMaskRowsPerBand;
    const int last =
        std::min(bands - 1, static_cast<int>(std::ceil(bottom) - 1) / kMaskRowsPerBand);
    for (int band = first; band <= last; ++band) {
      edgesOfBand[static_cast<std::size_t>(band)].push_back(static_cast<int>(i));
    }
  }
  // Each row's extent of coverage, gathered into the bounds after the bands.
  std::vector<Extent> extents(static_cast<std::size_t>(height), Extent{width, -1});
  const int floorWidth = floor ? std::min(floor->width(), width) : 0;
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    BandCells& band = bandCells();
    band.rows.resize(static_cast<std::size_t>(kMaskRowsPerBand));
    for (auto& row : band.rows) row.clear();
    for (int i : edgesOfBand[static_cast<std::size_t>(first / kMaskRowsPerBand)]) {
      addEdge(band, edges[static_cast<std::size_t>(i)], first, end, width);
    }
    for (int y = first; y < end; ++y) {
      const std::uint8_t* under = floor && y < floor->height() ? floor->row(y) : nullptr;
      sweepRow(band.rows[static_cast<std::size_t>(y - first)], mask.row(y), under, floorWidth,
               width, extents[static_cast<std::size_t>(y)]);
    }
  });
  IRect bounds = IRect::zero;
  for (int y = 0; y < height; ++y) {
    const Extent& e = extents[static_cast<std::size_t>(y)];
    if (e.first > e.last) continue;
    bounds = bounds.unionWith(IRect{e.first, y, e.last - e.first + 1, 1});
  }
  return bounds;
}

}  // namespace lumatel
