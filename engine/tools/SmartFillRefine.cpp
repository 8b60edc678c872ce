#include "engine/tools/SmartFillRefine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>

#include "engine/tools/SmartFillPatch.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel::SmartFill {

namespace {

constexpr std::int32_t kVoteBatch = 512;

// Improves the source of one hole pixel: its current source, then the sources its two
// already-visited neighbours suggest, then random centres in windows that halve around the
// best so far. The result is stored at once, so later pixels of the sweep propagate it.
template <class Known>
void improveSource(Field<Known>& f, std::int32_t slot, int step, float distanceWeight,
                   PatchTarget& target, SeededRandom& random) {
  const int x = f.holeX(slot), y = f.holeY(slot);
  target.gather(f, x, y, [](std::int32_t) { return true; });
  int bx = x + f.ox(slot), by = y + f.oy(slot);
  assert(f.isValid(bx, by));
  float bestCost = std::numeric_limits<float>::infinity();
  const auto distance = [&](int cx, int cy) {
    return distanceWeight * static_cast<float>(std::abs(cx - x) + std::abs(cy - y));
  };
  target.tryCandidate(f.known(bx, by), distance(bx, by), 0, bestCost);
  const auto consider = [&](int cx, int cy) {
    if (!f.isValid(cx, cy)) return;
    if (target.tryCandidate(f.known(cx, cy), distance(cx, cy), 0, bestCost)) {
      bx = cx;
      by = cy;
    }
  };

  const int neighbours[2][2] = {{x + step, y}, {x, y + step}};
  for (const auto& n : neighbours) {
    const std::int32_t other = f.slotAt(n[0], n[1]);
    if (other >= 0) consider(x + f.ox(other), y + f.oy(other));
  }
  for (int r = std::max(f.w(), f.h()); r >= 1; r /= 2) {
    const std::uint64_t span = static_cast<std::uint64_t>(2 * r + 1);
    const int dx = static_cast<int>(random.next() % span) - r;
    const int dy = static_cast<int>(random.next() % span) - r;
    consider(bx + dx, by + dy);
  }
  f.ox(slot) = bx - x;
  f.oy(slot) = by - y;
}

// Each hole pixel becomes the mean of what the sources of the hole patches covering it put
// there. Gathered per pixel over the covering patches in ascending order, which is the order a
// scatter over the hole pixels would add them in, so the sums are the same and the pixels can
// be done in parallel; only known colours are read.
template <class Known>
void vote(Field<Known>& f) {
  forEachBand(0, f.holeCount(), kVoteBatch, [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t q = first; q < last; ++q) {
      const int qx = f.holeX(q), qy = f.holeY(q);
      float sum[4] = {0, 0, 0, 0};
      int weight = 0;
      f.forEachWindowHolePixel(qx, qy, f.radius(), [&](int, int, std::int32_t p) {
        const Known* v = f.known(qx + f.ox(p), qy + f.oy(p));
        for (int c = 0; c < 4; ++c) sum[c] += static_cast<float>(v[c]);
        ++weight;
      });
      float* px = f.px(q);
      for (int c = 0; c < 4; ++c) px[c] = sum[c] / static_cast<float>(weight);
    }
  });
}

}  // namespace

template <class Known>
void refine(Field<Known>& field, int iterations, float distanceWeight, SeededRandom& random) {
  PatchTarget target(field.radius());
  const std::int32_t n = field.holeCount();
  for (int i = 0; i < iterations; ++i) {
    if (i % 2 == 0) {
      for (std::int32_t slot = 0; slot < n; ++slot) {
        improveSource(field, slot, -1, distanceWeight, target, random);
      }
    } else {
      for (std::int32_t slot = n - 1; slot >= 0; --slot) {
        improveSource(field, slot, +1, distanceWeight, target, random);
      }
    }
    vote(field);
  }
}

template void refine(Field<std::uint8_t>&, int, float, SeededRandom&);
template void refine(Field<float>&, int, float, SeededRandom&);

}  // namespace lumatel::SmartFill
