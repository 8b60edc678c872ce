#include "engine/paint/MaskOutline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// Headings along pixel borders, clockwise: a right turn is the next one.
enum Heading { east, south, west, north };

Heading turnedRight(Heading h) { return static_cast<Heading>((h + 1) & 3); }
Heading turnedLeft(Heading h) { return static_cast<Heading>((h + 3) & 3); }

// Walks the borders between inside and outside pixels with the inside always on the right.
// Corners are the points of the lattice of pixel corners, (x, y) being the top-left corner of
// pixel (x, y).
class BorderWalker {
 public:
  BorderWalker(const CoverageMask& mask, const IRect& bounds, std::uint8_t threshold)
      : mask_(mask),
        threshold_(threshold),
        x0_(static_cast<int>(bounds.x)),
        y0_(static_cast<int>(bounds.y)),
        columns_(static_cast<std::size_t>(bounds.w)),
        visited_((columns_ * static_cast<std::size_t>(bounds.h + 1) + 63) / 64) {}

  bool inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < mask_.width() && y < mask_.height() &&
           mask_.row(y)[x] >= threshold_;
  }

  // Every horizontal border is walked by exactly one polygon; these bits say which were.
  bool visited(int x, int y) const {
    const std::size_t bit = index(x, y);
    return (visited_[bit / 64] >> (bit % 64)) & 1;
  }

  // Follows the polygon that starts at corner (x, y) heading `start` until it is closed.
  // False when the corner budget runs out.
  bool walk(int x, int y, Heading start, Path& path, std::size_t& corners) {
    const int startX = x, startY = y;
    path.moveTo({static_cast<double>(x), static_cast<double>(y)});
    Heading heading = start;
    for (;;) {
      switch (heading) {
        case east:
          mark(x, y);
          ++x;
          break;
        case west:
          --x;
          mark(x, y);
          break;
        case south:
          ++y;
          break;
        case north:
          --y;
          break;
      }
      const Heading next = nextHeading(x, y, heading);
      if (x == startX && y == startY && next == start) break;
      if (next != heading) {
        if (++corners > kMaxOutlineCorners) return false;
        path.lineTo({static_cast<double>(x), static_cast<double>(y)});
        heading = next;
      }
    }
    path.closeSubpath();
    return true;
  }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y - y0_) * columns_ + static_cast<std::size_t>(x - x0_);
  }
  void mark(int x, int y) {
    const std::size_t bit = index(x, y);
    visited_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }

  // At corner (x, y), arrived heading h: turn right where the pixel ahead on the right is
  // outside, go on where only it is inside, turn left where both ahead are inside. Pixels that
  // touch only at a corner thus get separate polygons.
  Heading nextHeading(int x, int y, Heading h) const {
    bool aheadLeft = false, aheadRight = false;
    switch (h) {
      case east:
        aheadLeft = inside(x, y - 1);
        aheadRight = inside(x, y);
        break;
      case south:
        aheadLeft = inside(x, y);
        aheadRight = inside(x - 1, y);
        break;
      case west:
        aheadLeft = inside(x - 1, y);
        aheadRight = inside(x - 1, y - 1);
        break;
      case north:
        aheadLeft = inside(x - 1, y - 1);
        aheadRight = inside(x, y - 1);
        break;
    }
    if (!aheadRight) return turnedRight(h);
    return aheadLeft ? turnedLeft(h) : h;
  }

  const CoverageMask& mask_;
  std::uint8_t threshold_;
  int x0_, y0_;
  std::size_t columns_;
  std::vector<std::uint64_t> visited_;
};

bool sameSixteen(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&a1, a + 8, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&b1, b + 8, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

bool anyAtLeast(const CoverageMask& mask, const IRect& bounds, std::uint8_t threshold) {
  for (auto y = bounds.y; y < bounds.maxY(); ++y) {
    const std::uint8_t* row = mask.row(static_cast<int>(y));
    for (auto x = bounds.x; x < bounds.maxX(); ++x) {
      if (row[x] >= threshold) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<Path> traceOutline(const CoverageMask& mask, const IRect& bounds) {
  Path path;
  if (bounds.isEmpty()) return path;
  // The edge of a soft mask is drawn where it is half covered, as the edge of an antialiased
  // shape lies; a mask that is nowhere half covered is outlined around all it covers.
  const std::uint8_t threshold = anyAtLeast(mask, bounds, 128) ? 128 : 1;
  const int left = static_cast<int>(bounds.x), right = static_cast<int>(bounds.maxX());
  const int top = static_cast<int>(bounds.y), bottom = static_cast<int>(bounds.maxY());
  // Every polygon has horizontal borders, so the borders between rows find each one. They are
  // gathered row by row in parallel; the walks that follow them share the visited bits and run
  // in order.
  std::vector<std::vector<int>> borders(static_cast<std::size_t>(bottom - top + 1));
  forEachBand(0, bottom - top + 1, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = top + first; y < top + end; ++y) {
      const std::uint8_t* above = y > top ? mask.row(y - 1) : nullptr;
      const std::uint8_t* below = y < bottom ? mask.row(y) : nullptr;
      std::vector<int>& found = borders[static_cast<std::size_t>(y - top)];
      for (int x = left; x < right;) {
        // Equal bytes on both sides: no border along these sixteen pixels.
        if (above != nullptr && below != nullptr && x + 16 <= right &&
            sameSixteen(above + x, below + x)) {
          x += 16;
          continue;
        }
        const int end = std::min(right, x + 16);
        for (; x < end; ++x) {
          const bool up = above != nullptr && above[x] >= threshold;
          const bool down = below != nullptr && below[x] >= threshold;
          if (up != down) found.push_back(x);
        }
      }
    }
  });
  BorderWalker walker(mask, bounds, threshold);
  std::size_t corners = 0;
  for (int y = top; y <= bottom; ++y) {
    for (const int x : borders[static_cast<std::size_t>(y - top)]) {
      if (walker.visited(x, y)) continue;
      // The top border of an inside pixel runs east, the bottom border west.
      const bool ok = walker.inside(x, y) ? walker.walk(x, y, east, path, corners)
                                          : walker.walk(x + 1, y, west, path, corners);
      if (!ok) return std::nullopt;
    }
  }
  return path;
}

}  // namespace lumatel
