#include "engine/paint/FloodFill.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/RGBA8.h"
#include "engine/core/Tile.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// Mask bytes while the contiguous fill runs: a matching pixel not yet reached, and one in the
// region. Every other byte is 0.
constexpr std::uint8_t kCandidate = 1;
constexpr std::uint8_t kFilled = 255;
constexpr int kMaxGrowthPasses = 4;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint8_t absDiff(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(a > b ? a - b : b - a);
}

// out[i] = mark where the largest byte difference of pixel i from the seed is at most tol.
void markRow(const std::uint8_t* pixels, int count, const RGBA8& seed, std::uint8_t tol,
             std::uint8_t mark, std::uint8_t* out) {
  const std::uint8_t r = seed[0], g = seed[1], b = seed[2], a = seed[3];
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(i) * 4;
    const std::uint8_t d = std::max(std::max(absDiff(p[0], r), absDiff(p[1], g)),
                                    std::max(absDiff(p[2], b), absDiff(p[3], a)));
    out[i] = d <= tol ? mark : 0;
  }
}

// Marks every matching pixel of the canvas, tile by tile in parallel.
void markMatches(const TileGrid& grid, const TileSampler& sample, const RGBA8& seed,
                 std::uint8_t tol, std::uint8_t mark, CoverageMask& mask) {
  // An absent tile is transparent: it matches as a whole or not at all.
  const std::uint8_t clear = std::max(std::max(seed[0], seed[1]), std::max(seed[2], seed[3]));
  const std::uint8_t absentMark = clear <= tol ? mark : 0;
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t k) {
    const int index = static_cast<int>(k);
    const IRect r = grid.rect(index);
    const std::uint8_t* pixels = sample(index, tileScratch());
    for (int ty = 0; ty < r.h; ++ty) {
      std::uint8_t* out = mask.row(static_cast<int>(r.y) + ty) + r.x;
      if (pixels == nullptr) {
        std::memset(out, absentMark, static_cast<std::size_t>(r.w));
      } else {
        markRow(pixels + static_cast<std::size_t>(ty) * kTileRowBytes, static_cast<int>(r.w), seed,
                tol, mark, out);
      }
    }
  });
}

std::uint64_t wordAt(const std::uint8_t* row, int x) {
  std::uint64_t word;
  std::memcpy(&word, row + x, 8);
  return word;
}

// The first index in [x, end) whose byte is not `value`; `end` when there is none.
int runEnd(const std::uint8_t* row, int x, int end, std::uint8_t value) {
  const std::uint64_t all = kOnes * value;
  while (x + 8 <= end && wordAt(row, x) == all) x += 8;
  while (x < end && row[x] == value) ++x;
  return x;
}

// The smallest index i <= x such that every byte of [i, x] is `value` (row[x] is).
int runStart(const std::uint8_t* row, int x, std::uint8_t value) {
  const std::uint64_t all = kOnes * value;
  while (x >= 8 && wordAt(row, x - 8) == all) x -= 8;
  while (x > 0 && row[x - 1] == value) --x;
  return x;
}

// The first index in [x, end) whose byte is `value`; `end` when there is none.
int find(const std::uint8_t* row, int x, int end, std::uint8_t value) {
  const std::uint64_t all = kOnes * value;
  for (; x + 8 <= end; x += 8) {
    const std::uint64_t v = wordAt(row, x) ^ all;
    if (((v - kOnes) & ~v & kHighBits) != 0) break;  // some byte of v is 0
  }
  while (x < end && row[x] != value) ++x;
  return x;
}

// Scanline fill of the candidates 4-connected to the seed: one stack entry per run of
// candidates found above or below a filled span, never one per pixel. Returns the bounds.
IRect fillFrom(CoverageMask& mask, int seedX, int seedY) {
  const int width = mask.width(), height = mask.height();
  int minX = seedX, maxX = seedX, minY = seedY, maxY = seedY;
  std::vector<std::pair<int, int>> stack{{seedX, seedY}};
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    std::uint8_t* row = mask.row(py);
    if (row[px] != kCandidate) continue;
    const int left = runStart(row, px, kCandidate);
    const int end = runEnd(row, px, width, kCandidate);
    std::memset(row + left, kFilled, static_cast<std::size_t>(end - left));
    minX = std::min(minX, left);
    maxX = std::max(maxX, end - 1);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
    for (const int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= height) continue;
      const std::uint8_t* next = mask.row(ny);
      for (int x = find(next, left, end, kCandidate); x < end;
           x = find(next, runEnd(next, x, end, kCandidate), end, kCandidate)) {
        stack.emplace_back(x, ny);
      }
    }
  }
  return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Candidates the fill did not reach are not part of the region.
void dropCandidates(CoverageMask& mask) {
  const std::size_t width = static_cast<std::size_t>(mask.width());
  forEachBand(0, mask.height(), kMaskRowsPerBand, [&](int first, int end) {
    std::uint8_t* bytes = mask.data();
    const std::size_t stop = static_cast<std::size_t>(end) * width;
    for (std::size_t i = static_cast<std::size_t>(first) * width; i < stop; ++i) {
      bytes[i] = bytes[i] == kFilled ? kFilled : 0;
    }
  });
}

// A row of the mask grown from its own bytes before the pass (with a zero byte on each side),
// the row above and the row below; the four never overlap.
void growRow(std::uint8_t* __restrict out, const std::uint8_t* __restrict current,
             const std::uint8_t* __restrict above, const std::uint8_t* __restrict below,
             std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint8_t>(current[i] | current[i + 1] | current[i + 2] | above[i] |
                                       below[i]);
  }
}

// One growth pass inside `bounds`, which hold every region pixel with a margin of one (or the
// canvas edge): a pixel joins when its left, right, upper or lower neighbour is in the region.
// Rows are done in parallel bands; each band reads its neighbour rows from copies made before
// the pass, since the neighbouring bands change them meanwhile.
void growOnce(CoverageMask& mask, const IRect& bounds) {
  const int x0 = static_cast<int>(bounds.x), n = static_cast<int>(bounds.w);
  const int y0 = static_cast<int>(bounds.y), y1 = static_cast<int>(bounds.maxY());
  const std::size_t span = static_cast<std::size_t>(n);
  const int bands = (y1 - y0 + kMaskRowsPerBand - 1) / kMaskRowsPerBand;
  // Rows just outside the bounds hold no region pixel and read as 0.
  std::vector<std::uint8_t> edges(static_cast<std::size_t>(bands) * 2 * span, 0);
  for (int band = 0; band < bands; ++band) {
    const int first = y0 + band * kMaskRowsPerBand;
    const int end = std::min(y1, first + kMaskRowsPerBand);
    std::uint8_t* above = edges.data() + static_cast<std::size_t>(band) * 2 * span;
    if (first > y0) std::memcpy(above, mask.row(first - 1) + x0, span);
    if (end < y1) std::memcpy(above + span, mask.row(end) + x0, span);
  }
  forEachBand(y0, y1, kMaskRowsPerBand, [&](int first, int end) {
    const std::uint8_t* bandEdges =
        edges.data() + static_cast<std::size_t>((first - y0) / kMaskRowsPerBand) * 2 * span;
    // The row before this pass, with a zero byte on each side for the columns just outside.
    thread_local std::vector<std::uint8_t> previous, current;
    previous.assign(span, 0);
    current.assign(span + 2, 0);
    std::memcpy(previous.data(), bandEdges, span);
    for (int y = first; y < end; ++y) {
      std::uint8_t* row = mask.row(y) + x0;
      std::memcpy(current.data() + 1, row, span);
      const std::uint8_t* below = y + 1 < end ? mask.row(y + 1) + x0 : bandEdges + span;
      growRow(row, current.data(), previous.data(), below, span);
      std::memcpy(previous.data(), current.data() + 1, span);
    }
  });
}

}  // namespace

FillRegion floodFillRegion(const TileGrid& grid, const TileSampler& sample, int seedX, int seedY,
                           const FillOptions& options) {
  const std::uint8_t tol =
      static_cast<std::uint8_t>(std::clamp<std::int64_t>(options.tolerance, 0, 255));
  RGBA8 seed{0, 0, 0, 0};
  {
    const IRect r = grid.rect(grid.index(seedX, seedY));
    if (const std::uint8_t* pixels = sample(grid.index(seedX, seedY), tileScratch())) {
      const std::size_t offset = static_cast<std::size_t>(seedY - r.y) * kTileRowBytes +
                                 static_cast<std::size_t>(seedX - r.x) * 4;
      std::memcpy(seed.data(), pixels + offset, 4);
    }
  }
  FillRegion region{CoverageMask(grid.width(), grid.height(), CoverageMask::Uninitialized{}), {}};
  CoverageMask& mask = region.mask;
  if (options.contiguous) {
    markMatches(grid, sample, seed, tol, kCandidate, mask);
    region.bounds = fillFrom(mask, seedX, seedY);
    dropCandidates(mask);
  } else {
    markMatches(grid, sample, seed, tol, kFilled, mask);
    region.bounds = mask.bounds();
  }
  const IRect canvas{0, 0, grid.width(), grid.height()};
  const auto passes = std::min<std::int64_t>(options.expand, kMaxGrowthPasses);
  for (std::int64_t pass = 0; pass < passes; ++pass) {
    region.bounds = region.bounds.insetBy(-1).intersection(canvas);
    growOnce(mask, region.bounds);
  }
  return region;
}

}  // namespace lumatel
