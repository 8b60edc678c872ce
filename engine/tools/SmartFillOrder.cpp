#include "engine/tools/SmartFillOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/tools/SmartFillPatch.h"

namespace lumatel::SmartFill {

namespace {

constexpr std::int64_t kNoDelta = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kGlobalPicks = 160;
constexpr int kLocalPicks = 220;
// A candidate is only given up early once this many pixels were compared.
constexpr int kAbandonAbove = 6;

// The state of one priority fill; every array is indexed by hole slot.
template <class Known>
class PriorityFill {
 public:
  PriorityFill(Field<Known>& field, SeededRandom& random)
      : field_(field),
        random_(random),
        P_(field.radius()),
        searchRadius_(
            std::max(static_cast<int>(0.35 * std::max(field.w(), field.h())), 6 * field.radius())),
        target_(field.radius()),
        remaining_(field.holeCount()),
        open_(static_cast<std::size_t>(field.holeCount()), 1),
        confidence_(open_.size(), 0.0f),
        priority_(open_.size(), -1.0f),
        delta_(open_.size(), kNoDelta) {}

  std::int64_t run() {
    startFront();
    std::int64_t passes = 0;
    while (remaining_ > 0 && !front_.empty()) {
      ++passes;
      const std::int32_t chosen = takeTarget();
      if (chosen < 0) break;
      const int tx = field_.holeX(chosen), ty = field_.holeY(chosen);
      int bx, by;
      findSource(tx, ty, bx, by);
      copyPatch(tx, ty, bx, by);
      updateFront(tx, ty);
    }
    replaceInvalidSources();
    return passes;
  }

 private:
  // The front: every hole pixel next to a known one, in ascending order, with its priority.
  void startFront() {
    const Field<Known>& f = field_;
    for (std::int32_t slot = 0; slot < f.holeCount(); ++slot) {
      if (touchesFilled(f.holeX(slot), f.holeY(slot))) {
        front_.push_back(slot);
        priority_[slot] = priority(f.holeX(slot), f.holeY(slot));
      }
    }
  }

  // The first open front pixel of highest priority; entries filled meanwhile are dropped on
  // the way (the last entry takes their place). -1 when none is left.
  std::int32_t takeTarget() {
    std::int32_t chosen = -1;
    for (std::size_t i = 0; i < front_.size();) {
      const std::int32_t slot = front_[i];
      if (!open_[slot]) {
        front_[i] = front_.back();
        front_.pop_back();
        continue;
      }
      if (chosen < 0 || priority_[slot] > priority_[chosen]) chosen = slot;
      ++i;
    }
    return chosen;
  }

  // The valid centre whose patch best matches the target's filled pixels, nearness counting
  // too: random centres from anywhere, random ones nearby, and those the sources of already
  // filled neighbours point to.
  void findSource(int tx, int ty, int& bx, int& by) {
    const Field<Known>& f = field_;
    target_.gather(f, tx, ty, [&](std::int32_t slot) { return !open_[slot]; });
    f.validCentre(pick(), bx, by);
    float bestCost = std::numeric_limits<float>::max();
    const auto consider = [&](int cx, int cy) {
      const float distance = 2.0f * static_cast<float>(std::abs(cx - tx) + std::abs(cy - ty));
      if (target_.tryCandidate(f.known(cx, cy), distance, kAbandonAbove, bestCost)) {
        bx = cx;
        by = cy;
      }
    };
    for (std::int64_t k = std::min(f.validCount(), kGlobalPicks); k > 0; --k) {
      int cx, cy;
      f.validCentre(pick(), cx, cy);
      consider(cx, cy);
    }
    const int radius = searchRadius_;
    const std::uint64_t span = static_cast<std::uint64_t>(2 * radius + 1);
    for (int k = 0; k < kLocalPicks; ++k) {
      const int cx = tx + static_cast<int>(random_.next() % span) - radius;
      const int cy = ty + static_cast<int>(random_.next() % span) - radius;
      if (f.isValid(cx, cy)) consider(cx, cy);
    }
    // Deltas are pixel-index differences, so a source near a row end may wrap to the next row.
    const std::int64_t area = static_cast<std::int64_t>(f.w()) * f.h();
    const std::int64_t targetIndex = static_cast<std::int64_t>(ty) * f.w() + tx;
    f.forEachWindowHolePixel(tx, ty, P_, [&](int, int, std::int32_t slot) {
      if (delta_[slot] == kNoDelta) return;
      const std::int64_t c = targetIndex + delta_[slot];
      if (c < 0 || c >= area) return;
      const int cx = static_cast<int>(c % f.w()), cy = static_cast<int>(c / f.w());
      if (f.isValid(cx, cy)) consider(cx, cy);
    });
  }

  // Fills the target window's open pixels from the source patch around (bx, by).
  void copyPatch(int tx, int ty, int bx, int by) {
    Field<Known>& f = field_;
    const float confidence = std::clamp(windowConfidence(tx, ty), 0.05f, 1.0f);
    const int dx = bx - tx, dy = by - ty;
    const std::int64_t indexDelta = static_cast<std::int64_t>(dy) * f.w() + dx;
    f.forEachWindowHolePixel(tx, ty, P_, [&](int qx, int qy, std::int32_t slot) {
      if (!open_[slot]) return;
      std::copy_n(f.known(qx + dx, qy + dy), 4, f.px(slot));
      open_[slot] = 0;
      confidence_[slot] = confidence;
      delta_[slot] = indexDelta;
      f.ox(slot) = dx;
      f.oy(slot) = dy;
      --remaining_;
    });
  }

  // Open pixels around the placed patch that now touch a filled one join the front (once)
  // and get their priority anew.
  void updateFront(int tx, int ty) {
    field_.forEachWindowHolePixel(tx, ty, P_ + 1, [&](int qx, int qy, std::int32_t slot) {
      if (!open_[slot] || !touchesFilled(qx, qy)) return;
      if (priority_[slot] < 0) front_.push_back(slot);
      priority_[slot] = priority(qx, qy);
    });
  }

  // A filled pixel's source is a pixel of the source patch, not always a valid centre itself;
  // the refinement needs one, so those get a random valid centre.
  void replaceInvalidSources() {
    Field<Known>& f = field_;
    for (std::int32_t slot = 0; slot < f.holeCount(); ++slot) {
      const int x = f.holeX(slot), y = f.holeY(slot);
      if (f.isValid(x + f.ox(slot), y + f.oy(slot))) continue;
      int cx, cy;
      f.validCentre(pick(), cx, cy);
      f.ox(slot) = cx - x;
      f.oy(slot) = cy - y;
    }
  }

  std::int64_t pick() {
    return static_cast<std::int64_t>(random_.next() %
                                     static_cast<std::uint64_t>(field_.validCount()));
  }

  bool isOpen(int x, int y) const {
    const std::int32_t slot = field_.slotAt(x, y);
    return slot >= 0 && open_[slot];
  }

  // Whether a 4-neighbour inside the field is already known or filled.
  bool touchesFilled(int x, int y) const {
    const Field<Known>& f = field_;
    return (x > 0 && !isOpen(x - 1, y)) || (x + 1 < f.w() && !isOpen(x + 1, y)) ||
           (y > 0 && !isOpen(x, y - 1)) || (y + 1 < f.h() && !isOpen(x, y + 1));
  }

  // The mean confidence of the window's pixels inside the field, summed in reading order.
  float windowConfidence(int x, int y) const {
    const Field<Known>& f = field_;
    float sum = 0;
    int count = 0;
    f.forEachWindowRow(x, y, P_, [&](int yy, int x0, int x1) {
      f.forEachSpan(
          yy, x0, x1,
          [&](int a, int b) {
            for (int xx = a; xx < b; ++xx) sum += 1.0f;
          },
          [&](int a, int b, std::int32_t slot) {
            for (int xx = a; xx < b; ++xx) sum += confidence_[slot + (xx - a)];
          });
      count += x1 - x0;
    });
    return sum / static_cast<float>(std::max(count, 1));
  }

  // The filling order of a front pixel: the mean confidence of its window, raised by up to
  // 35 % by the strongest red-green gradient of a neighbour whose whole cross is known. A front
  // pixel is itself open and lies in every neighbour's cross, so that gradient never applies
  // and confidence alone orders the fill; the test stays because the order decides the bytes.
  float priority(int x, int y) const {
    const Field<Known>& f = field_;
    float D = 0;
    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
    for (int k = 0; k < 4; ++k) {
      const int a = nx[k], b = ny[k];
      if (!(a > 0 && a < f.w() - 1 && b > 0 && b < f.h() - 1)) continue;
      if (isOpen(a, b) || isOpen(a - 1, b) || isOpen(a + 1, b) || isOpen(a, b - 1) ||
          isOpen(a, b + 1)) {
        continue;
      }
      float left[4], right[4], up[4], down[4];
      f.colour(a - 1, b, left);
      f.colour(a + 1, b, right);
      f.colour(a, b - 1, up);
      f.colour(a, b + 1, down);
      const float g = (std::fabs(right[0] - left[0]) + std::fabs(right[1] - left[1]) +
                       std::fabs(down[0] - up[0]) + std::fabs(down[1] - up[1])) /
                      1020.0f;
      D = std::max(D, g);
    }
    const float C = windowConfidence(x, y);
    return (0.65f + 0.35f * std::min(3.0f * D, 1.0f)) * C;
  }

  Field<Known>& field_;
  SeededRandom& random_;
  const int P_;
  const int searchRadius_;  // of the nearby random candidates
  PatchTarget target_;
  std::int32_t remaining_;  // hole pixels still open
  std::vector<std::int32_t> front_;
  std::vector<std::uint8_t> open_;
  std::vector<float> confidence_;
  std::vector<float> priority_;
  std::vector<std::int64_t> delta_;  // index of the source pixel minus the pixel's own
};

}  // namespace

template <class Known>
std::int64_t orderFill(Field<Known>& field, SeededRandom& random) {
  return PriorityFill<Known>(field, random).run();
}

template std::int64_t orderFill(Field<std::uint8_t>&, SeededRandom&);
template std::int64_t orderFill(Field<float>&, SeededRandom&);

}  // namespace lumatel::SmartFill
