/*
 * Draws an outline as moving black and white dashes. setOutline cuts the path into straight
 * segments and files them in a coarse grid of cells, in picture coordinates. paint works in square
 * blocks of device pixels: rasterise turns the cells under a block into a list of covered pixels,
 * each with its place in the dash pattern, and the list is cached while outline and scale stay the
 * same. Animation changes only the phase, which is added to the stored places as a block is
 * coloured, so a new frame repeats no geometry for cached blocks.
 */
#include "app/canvas/MarchingAnts.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// A cached entry keeps a pixel's index within the block in its upper 24 bits, so kB must not
// exceed 4096.
constexpr int kB = MarchingAnts::kBlock;
// Places along a line are counted in these steps per view point; 256 steps make the dash
// period of 8 points, so the count wraps with the pattern.
constexpr double kStepsPerPoint = 32;
// At 32 steps a point, 128 steps are a black dash of 4 points, followed by 4 points of white.
constexpr std::uint32_t kStepsPerHalfPeriod = 128;
// Curves are cut into lines no farther than this from the curve, in picture pixels.
constexpr double kCurveTolerance = 1.0 / 32;
constexpr int kMostCurvePieces = 1024;
// At most about this many cells across the outline's larger side.
constexpr double kCellsAcross = 1024;
constexpr double kSmallestCell = 256;

constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kBlack = 0xff000000u;

// Marks the pixels of one line, `width` device pixels wide, in a block of kB x kB covered-pixel
// values (0: not covered; 0x100 | the place along the line). The line runs from a to b in block
// coordinates; `place` is its start's place in steps and `steps` its length in steps. Lines
// are drawn without smoothing, `width` pixels across their longer axis, like the classic ants.
// A horizontal or vertical line reaches half the width beyond each end, so that runs meeting at
// a corner close it; a slanted one, a piece of a polyline, ends where the next begins.
void markLine(std::uint16_t* mask, QPointF a, QPointF b, double width, double place, double steps) {
  // Works along the longer axis (a) and marks a short run across the other (b) at each pixel, so
  // the line has no gaps at any slope.
  const bool xMajor = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
  const double a0 = xMajor ? a.x() : a.y();
  const double b0 = xMajor ? a.y() : a.x();
  const double da = xMajor ? b.x() - a.x() : b.y() - a.y();
  const double db = xMajor ? b.y() - a.y() : b.x() - a.x();
  // Ends that differ as doubles can round to the same floats; such a line has no direction to
  // divide by.
  if (da == 0) return;
  const double across = width;
  const double half = db == 0 ? width / 2 : 0;
  // Clamped before the conversion to int, which is undefined for values beyond its range, as a far
  // end at high zoom could be. The limits lie just outside the block, so they add no pixel.
  const double lo = std::clamp(std::min(a0, a0 + da) - half, -1.0, kB + 1.0);
  const double hi = std::clamp(std::max(a0, a0 + da) + half, -1.0, kB + 1.0);
  // Takes the pixels whose centre lies after lo and up to hi: 2.4 to 5.5 gives pixels 2 to 5. With
  // one end open, two pieces that meet on a centre neither both take that pixel nor both skip it.
  const int first = std::max(0, static_cast<int>(std::floor(lo + 0.5)));
  const int end = std::min(kB, static_cast<int>(std::floor(hi + 0.5)));
  for (int i = first; i < end; ++i) {
    // Pixels in the extension beyond an end take that end's place in the pattern.
    const double t = std::clamp((i + 0.5 - a0) / da, 0.0, 1.0);
    const double centre = b0 + t * db;
    // The same centre rule across the line: width 2 around 5 gives 4.5 and 6.5, so pixels 4 and 5.
    const double top = std::clamp(centre - across / 2 + 0.5, -1.0, kB + 1.0);
    const double bottom = std::clamp(centre + across / 2 + 0.5, -1.0, kB + 1.0);
    int j0 = static_cast<int>(std::floor(top));
    // At least one pixel thick, even for a width below 1. j0 is cut to 0 only afterwards: a line
    // above the block has j0 -1 and j1 0 and so marks nothing.
    const int j1 = std::min(kB, std::max(j0 + 1, static_cast<int>(std::floor(bottom))));
    j0 = std::max(0, j0);
    const auto step = static_cast<std::int64_t>(std::floor(place + t * steps));
    // Without the 0x100 bit, place 0 would read as a pixel not covered. The mask wraps places at
    // the 256-step period.
    const auto value =
        static_cast<std::uint16_t>(0x100u | (static_cast<std::uint64_t>(step) & 0xffu));
    for (int j = j0; j < j1; ++j) mask[xMajor ? j * kB + i : i * kB + j] = value;
  }
}

struct Point {
  double x, y;
};

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double distance(Point a, Point b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Calls `take` with every straight piece of the outline, curves cut into lines, in order.
template <class Take>
void forEachSegment(const QPainterPath& outline, Take&& take) {
  const auto segment = [&](Point from, Point to, double along) {
    if (!finite(from) || !finite(to) || (from.x == to.x && from.y == to.y)) return;
    take(MarchingAnts::Segment{static_cast<float>(from.x), static_cast<float>(from.y),
                               static_cast<float>(to.x), static_cast<float>(to.y), along});
  };
  const int count = outline.elementCount();
  Point current{0, 0};
  double along = 0;
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    const Point point{e.x, e.y};
    if (e.type == QPainterPath::MoveToElement) {
      current = point;
      // Each subpath starts its dashes afresh. No closing line is added, so an open subpath stays
      // open.
      along = 0;
    } else if (e.type == QPainterPath::LineToElement) {
      segment(current, point, along);
      // A length that is not finite is left out, or it would spoil the places of every later piece
      // of the subpath.
      if (finite(current) && finite(point)) along += distance(current, point);
      current = point;
    } else if (e.type == QPainterPath::CurveToElement && i + 2 < count) {
      const Point p0 = current, p1 = point;
      const Point p2{outline.elementAt(i + 1).x, outline.elementAt(i + 1).y};
      const Point p3{outline.elementAt(i + 2).x, outline.elementAt(i + 2).y};
      // Qt stores a cubic as three elements, the last two carrying the second control point and
      // the end. They are skipped before the finite test, so that a rejected curve does not leave
      // them to be read as elements of their own.
      i += 2;
      current = p3;
      if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3)) continue;
      // Uniform pieces, as many as the curve's second differences ask for.
      const double bend = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                   std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
      // A line strays from its piece of curve by at most an eighth of the second derivative over
      // the pieces squared; for a cubic that derivative is at most 6 * bend, hence 0.75. A bend of
      // 12 asks for sqrt(288), so 17 pieces; a bend of 0 gives one. Where the cap applies, the
      // tolerance is no longer kept.
      const int pieces =
          std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * bend / kCurveTolerance))), 1,
                     kMostCurvePieces);
      Point previous = p0;
      for (int k = 1; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        const Point next{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                         a * p0.y + b * p1.y + c * p2.y + d * p3.y};
        segment(previous, next, along);
        // Measured along the straight pieces, as rasterise measures them, so the dashes run on
        // from one piece to the next.
        along += distance(previous, next);
        previous = next;
      }
    }
  }
}

}  // namespace

// Asks for the segment memory to be given back, where setOutline keeps it for reuse. The scratch
// image stays.
void MarchingAnts::clear() {
  segmentCount_ = 0;
  bounds_ = QRectF();
  cellStart_.clear();
  cellStart_.shrink_to_fit();
  cellSegments_.clear();
  cellSegments_.shrink_to_fit();
  cols_ = rows_ = 0;
  blocks_.clear();
  cachedPixels_ = 0;
}

// Three walks over the outline: its bounds, how many segments each cell holds, and the
// segments themselves, each written once into its place.
void MarchingAnts::setOutline(const QPainterPath& outline) {
  // The memory of the last outline is reused: a new selection often has as many runs.
  segmentCount_ = 0;
  bounds_ = QRectF();
  cols_ = rows_ = 0;
  // Block keys hold only a position, so blocks of the last outline would be taken for the new
  // one's.
  blocks_.clear();
  cachedPixels_ = 0;
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  std::size_t count = 0;
  forEachSegment(outline, [&](const Segment& s) {
    x0 = std::min({x0, s.x0, s.x1});
    y0 = std::min({y0, s.y0, s.y1});
    x1 = std::max({x1, s.x0, s.x1});
    y1 = std::max({y1, s.y0, s.y1});
    ++count;
  });
  // Reached also by a path that has elements but no piece with a length, such as moves alone.
  if (count == 0) {
    clear();
    return;
  }
  segmentCount_ = count;
  bounds_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));

  // Up to 262,144 pixels across, a cell is 256; an outline of 1,048,576 gets cells of 1024. The
  // grid thus stays bounded however large the outline.
  cell_ = std::max(kSmallestCell, std::max(bounds_.width(), bounds_.height()) / kCellsAcross);
  // Rounded down to a multiple of the cell, so offsets from it are not negative and truncating
  // them to int acts as a floor.
  cellX_ = std::floor(bounds_.left() / cell_) * cell_;
  cellY_ = std::floor(bounds_.top() / cell_) * cell_;
  cols_ = static_cast<int>(std::floor((bounds_.right() - cellX_) / cell_)) + 1;
  rows_ = static_cast<int>(std::floor((bounds_.bottom() - cellY_) / cell_)) + 1;
  const double perCell = 1 / cell_;
  const auto forEachCell = [&](const Segment& s, auto&& visit) {
    const auto column = [&](float x) {
      return std::clamp(static_cast<int>((x - cellX_) * perCell), 0, cols_ - 1);
    };
    const auto row = [&](float y) {
      return std::clamp(static_cast<int>((y - cellY_) * perCell), 0, rows_ - 1);
    };
    // A segment is filed under every cell its bounding box touches, so a slanted one may be listed
    // in cells it does not cross.
    const int c0 = column(std::min(s.x0, s.x1)), c1 = column(std::max(s.x0, s.x1));
    const int r0 = row(std::min(s.y0, s.y1)), r1 = row(std::max(s.y0, s.y1));
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) visit(static_cast<std::size_t>(r * cols_ + c));
    }
  };
  const std::size_t cells = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
  cellStart_.assign(cells + 1, 0);
  // Counts go one place up, so that the running sum turns them into starts: counts 2, 0, 3 are
  // stored as 0, 2, 0, 3 and become 0, 2, 2, 5, and cell 2 owns entries 2 to 4. The last value is
  // the total.
  forEachSegment(outline, [&](const Segment& s) {
    forEachCell(s, [&](std::size_t k) { ++cellStart_[k + 1]; });
  });
  for (std::size_t k = 0; k < cells; ++k) cellStart_[k + 1] += cellStart_[k];
  cellSegments_.resize(cellStart_[cells]);
  // Write positions, one per cell, apart from cellStart_, which rasterise still needs. This walk
  // must yield the same segments as the counting one, or a cell would run into the next.
  std::vector<std::uint32_t> filled(cellStart_.begin(), cellStart_.end() - 1);
  forEachSegment(outline, [&](const Segment& s) {
    forEachCell(s, [&](std::size_t k) { cellSegments_[filled[k]++] = s; });
  });
}

QRect MarchingAnts::deviceBounds(const Placement& placement) const {
  if (isEmpty()) return {};
  const double s = placement.pixelsPerDocument;
  // Room for the line's width and its rounding to whole pixels.
  const double reach = placement.pixelsPerPoint + 1;
  const auto clamped = [](double v) { return std::clamp(v, -1e9, 1e9); };
  const double left = clamped(std::floor(bounds_.left() * s - reach)) + placement.origin.x();
  const double top = clamped(std::floor(bounds_.top() * s - reach)) + placement.origin.y();
  const double right = clamped(std::ceil(bounds_.right() * s + reach)) + placement.origin.x();
  const double bottom = clamped(std::ceil(bounds_.bottom() * s + reach)) + placement.origin.y();
  // Limited to just under 2^30 either way, so that the width and height of the QRect still fit an
  // int.
  const auto toInt = [](double v) {
    return static_cast<int>(std::clamp(v, -1073741823.0, 1073741823.0));
  };
  // A QRect made from two points includes both, hence the 1 taken off the exclusive ends.
  return QRect(QPoint(toInt(left), toInt(top)), QPoint(toInt(right) - 1, toInt(bottom) - 1));
}

// Going through uint32 keeps a negative by from spreading its sign bits over bx: (1, -1) gives
// 0x1ffffffff.
std::uint64_t MarchingAnts::keyOf(int bx, int by) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bx)) << 32) |
         static_cast<std::uint32_t>(by);
}

// Reads the outline and writes only its result and its thread's own mask, which lets paint run it
// for several blocks at once. Positions are relative to the picture's origin, so scrolling reuses
// the blocks.
MarchingAnts::Block MarchingAnts::rasterise(int bx, int by, const Placement& placement) const {
  const double s = placement.pixelsPerDocument;
  const double width = placement.pixelsPerPoint;
  // Steps along a line per picture pixel: view points per picture pixel (the zoom) times the
  // steps per point.
  const double stepsPerDocument = s / placement.pixelsPerPoint * kStepsPerPoint;
  const double margin = width + 1;
  const double left = static_cast<double>(bx) * kB, top = static_cast<double>(by) * kB;
  // The cells under the block and its margin.
  const auto cellColumn = [&](double device) {
    return static_cast<int>(
        std::clamp(std::floor((device / s - cellX_) / cell_), -1.0, static_cast<double>(cols_)));
  };
  const auto cellRow = [&](double device) {
    return static_cast<int>(
        std::clamp(std::floor((device / s - cellY_) / cell_), -1.0, static_cast<double>(rows_)));
  };
  const int c0 = std::max(0, cellColumn(left - margin));
  const int c1 = std::min(cols_ - 1, cellColumn(left + kB + margin));
  const int r0 = std::max(0, cellRow(top - margin));
  const int r1 = std::min(rows_ - 1, cellRow(top + kB + margin));
  Block block;
  // A block beside the grid ends up here, for instance with c0 0 and c1 -1. paint caches the empty
  // result too, so it is not tried again.
  if (c0 > c1 || r0 > r1) return block;

  // Kept per thread to avoid an allocation for each block; assign clears what the last one left.
  thread_local std::vector<std::uint16_t> mask;
  mask.assign(static_cast<std::size_t>(kB) * kB, 0);
  bool any = false;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const std::size_t k = static_cast<std::size_t>(r * cols_ + c);
      for (std::uint32_t n = cellStart_[k]; n < cellStart_[k + 1]; ++n) {
        const Segment& seg = cellSegments_[n];
        const QPointF a(seg.x0 * s - left, seg.y0 * s - top);
        const QPointF b(seg.x1 * s - left, seg.y1 * s - top);
        // Drops segments that share a cell but miss the block. One listed in several of the cells
        // is marked again with the same values, which changes nothing.
        if (std::max(a.x(), b.x()) < -margin || std::min(a.x(), b.x()) > kB + margin ||
            std::max(a.y(), b.y()) < -margin || std::min(a.y(), b.y()) > kB + margin) {
          continue;
        }
        const double length = distance(Point{seg.x0, seg.y0}, Point{seg.x1, seg.y1});
        markLine(mask.data(), a, b, width, seg.along * stepsPerDocument, length * stepsPerDocument);
        any = true;
      }
    }
  }
  if (!any) return block;
  int minX = kB, minY = kB, maxX = -1, maxY = -1;
  for (int j = 0; j < kB; ++j) {
    const std::uint16_t* row = mask.data() + static_cast<std::size_t>(j) * kB;
    for (int i = 0; i < kB; ++i) {
      if (row[i] == 0) continue;
      // Packs the index above the place's 8 bits; the covered bit is masked off, since being
      // listed already says it.
      block.pixels.push_back((static_cast<std::uint32_t>(j * kB + i) << 8) | (row[i] & 0xffu));
      minX = std::min(minX, i);
      maxX = std::max(maxX, i);
      minY = std::min(minY, j);
      maxY = std::max(maxY, j);
    }
  }
  if (!block.pixels.empty()) block.covered = QRect(QPoint(minX, minY), QPoint(maxX, maxY));
  return block;
}

void MarchingAnts::paint(QPainter& painter, const Placement& placement, double phase,
                         const QRect& clip) {
  if (isEmpty() || !(placement.pixelsPerDocument > 0) || !(placement.pixelsPerPoint > 0)) return;
  // The origin is not compared, because blocks do not depend on it.
  if (placement.pixelsPerDocument != madeForDocument_ ||
      placement.pixelsPerPoint != madeForPoint_) {
    blocks_.clear();
    cachedPixels_ = 0;
    madeForDocument_ = placement.pixelsPerDocument;
    madeForPoint_ = placement.pixelsPerPoint;
  }
  const QRect shown = deviceBounds(placement).intersected(clip);
  if (shown.isEmpty()) return;
  // The blocks in view, in picture coordinates.
  const auto blockOf = [](int v) {
    // Floor and not integer division, which would put pixel -1 in block 0 instead of -1.
    return static_cast<int>(std::floor(static_cast<double>(v) / kB));
  };
  const int bx0 = blockOf(shown.left() - placement.origin.x());
  const int bx1 = blockOf(shown.right() - placement.origin.x());
  const int by0 = blockOf(shown.top() - placement.origin.y());
  const int by1 = blockOf(shown.bottom() - placement.origin.y());

  std::vector<std::pair<int, int>> missing;
  for (int by = by0; by <= by1; ++by) {
    for (int bx = bx0; bx <= bx1; ++bx) {
      if (!blocks_.contains(keyOf(bx, by))) missing.emplace_back(bx, by);
    }
  }
  if (!missing.empty()) {
    // Each task fills its own slot; the map is changed only afterwards, on the calling thread.
    std::vector<Block> made(missing.size());
    concurrentPerform(missing.size(), [&](std::size_t i) {
      made[i] = rasterise(missing[i].first, missing[i].second, placement);
    });
    for (std::size_t i = 0; i < missing.size(); ++i) {
      // cachedPixels_ must follow each insertion and removal, as the limit below is tested against
      // it.
      cachedPixels_ += made[i].pixels.size();
      blocks_.emplace(keyOf(missing[i].first, missing[i].second), std::move(made[i]));
    }
  }
  // Blocks outside the view go when there are too many; those in view stay.
  if (cachedPixels_ > kMaxCachedPixels) {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
      // Undoes keyOf; the cast back to int restores negative coordinates.
      const int bx = static_cast<int>(static_cast<std::uint32_t>(it->first >> 32));
      const int by = static_cast<int>(static_cast<std::uint32_t>(it->first));
      if (bx < bx0 || bx > bx1 || by < by0 || by > by1) {
        cachedPixels_ -= it->second.pixels.size();
        it = blocks_.erase(it);
      } else {
        ++it;
      }
    }
  }

  if (scratch_.isNull()) {
    scratch_ = QImage(kB, kB, QImage::Format_ARGB32_Premultiplied);
    if (scratch_.isNull()) return;
  }
  // The mask wraps negative phases as well. A phase of 1 point is 32 steps: a pixel at place 100
  // goes from black to white (132), so the dashes move towards the line's start as the phase
  // grows.
  const auto shift = static_cast<std::uint32_t>(
      static_cast<std::int64_t>(std::floor(phase * kStepsPerPoint)) & 0xff);
  const std::size_t stride = static_cast<std::size_t>(scratch_.bytesPerLine()) / sizeof(QRgb);
  auto* pixels = reinterpret_cast<QRgb*>(scratch_.bits());
  for (int by = by0; by <= by1; ++by) {
    for (int bx = bx0; bx <= bx1; ++bx) {
      const auto it = blocks_.find(keyOf(bx, by));
      if (it == blocks_.end() || it->second.pixels.empty()) continue;
      const Block& block = it->second;
      const QPoint at(placement.origin.x() + bx * kB, placement.origin.y() + by * kB);
      // The clip is moved into the block's coordinates, so `part` serves both as source rectangle
      // and as offset.
      const QRect part = block.covered.intersected(clip.translated(-at));
      if (part.isEmpty()) continue;
      // Clears only the covered box. Pixels of an earlier block may remain outside it, but `part`
      // lies within the box, so they are not drawn.
      for (int j = block.covered.top(); j <= block.covered.bottom(); ++j) {
        std::memset(pixels + static_cast<std::size_t>(j) * stride + block.covered.left(), 0,
                    static_cast<std::size_t>(block.covered.width()) * sizeof(QRgb));
      }
      for (const std::uint32_t entry : block.pixels) {
        const std::uint32_t index = entry >> 8;
        // The shift can be added to the whole entry, as the mask drops the index and any carry
        // into it.
        const bool dashOn = ((entry + shift) & 0xffu) < kStepsPerHalfPeriod;
        pixels[static_cast<std::size_t>(index / kB) * stride + index % kB] =
            dashOn ? kBlack : kWhite;
      }
      painter.drawImage(at + part.topLeft(), scratch_, part);
    }
  }
}

// Counts reserved capacity, not just what is in use; the block map's own nodes are left out.
std::size_t MarchingAnts::bytes() const {
  std::size_t total =
      cellSegments_.capacity() * sizeof(Segment) + cellStart_.capacity() * sizeof(std::uint32_t);
  for (const auto& [key, block] : blocks_) total += block.pixels.capacity() * sizeof(std::uint32_t);
  return total + static_cast<std::size_t>(scratch_.sizeInBytes());
}

}  // namespace lumatel
