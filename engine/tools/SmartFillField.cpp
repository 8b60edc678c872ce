/*
 * Builds the compact row lists behind a level: hole runs with their slots, and gaps of centres
 * whose patch meets the hole. setHole must run before computeValid, which derives the gaps from
 * the runs. Both count per row in parallel, sum the counts into offsets in one serial pass, then
 * write every row in parallel to its own place. validCentre searches the resulting running totals.
 */
#include "engine/tools/SmartFillField.h"

#include "platform/dispatch/ParallelBands.h"

namespace lumatel::SmartFill {

namespace {
constexpr int kBandRows = 16;
}

// The offset tables start as zeros, so every row is empty and validCount() is 0 until they are
// filled. The known pixels are not copied and must outlive the field.
template <class Known>
Field<Known>::Field(int w, int h, int radius, const Known* known, std::ptrdiff_t knownStride)
    : w_(w),
      h_(h),
      radius_(radius),
      known_(known),
      knownStride_(knownStride),
      rowRuns_(static_cast<std::size_t>(h) + 1, 0),
      rowGaps_(static_cast<std::size_t>(h) + 1, 0),
      validBefore_(static_cast<std::size_t>(h) + 1, 0) {}

template <class Known>
void Field<Known>::setHole(const std::uint8_t* rows, std::ptrdiff_t stride,
                           std::uint8_t threshold) {
  // Counted first, so that the runs and slots of every row can then be written in parallel
  // straight into their place.
  std::vector<std::int32_t> runsInRow(h_), holesInRow(h_);
  forEachBand(0, h_, kBandRows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* row = rows + y * stride;
      std::int32_t runs = 0, holes = 0;
      bool inside = false;
      for (int x = 0; x < w_; ++x) {
        const bool hole = row[x] >= threshold;
        holes += hole;
        runs += hole && !inside;
        inside = hole;
      }
      runsInRow[y] = runs;
      holesInRow[y] = holes;
    }
  });
  // Running totals with one extra entry, so row y owns the slots from firstSlot[y] up to
  // firstSlot[y + 1]: rows with 3, 0 and 2 hole pixels give 0, 3, 3, 5.
  std::vector<std::int32_t> firstSlot(static_cast<std::size_t>(h_) + 1, 0);
  for (int y = 0; y < h_; ++y) {
    rowRuns_[y + 1] = rowRuns_[y] + runsInRow[y];
    firstSlot[y + 1] = firstSlot[y] + holesInRow[y];
  }
  const std::size_t holes = static_cast<std::size_t>(firstSlot[h_]);
  runs_.resize(static_cast<std::size_t>(rowRuns_[h_]));
  holeX_.resize(holes);
  holeY_.resize(holes);
  forEachBand(0, h_, kBandRows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* row = rows + y * stride;
      HoleRun* run = runs_.data() + rowRuns_[y];
      std::int32_t slot = firstSlot[y];
      // Must find exactly the runs counted above, as the arrays were sized from those counts.
      // Columns 4 to 6 starting at slot 10 become the run {4, 7, 10}, and the next run starts at
      // slot 13.
      for (int x = 0; x < w_;) {
        if (row[x] < threshold) {
          ++x;
          continue;
        }
        const int x0 = x;
        while (x < w_ && row[x] >= threshold) {
          holeX_[slot + (x - x0)] = x;
          holeY_[slot + (x - x0)] = y;
          ++x;
        }
        *run++ = HoleRun{x0, x, slot};
        slot += x - x0;
      }
    }
  });
  px_.assign(holes * 4, 0.0f);
  ox_.assign(holes, 0);
  oy_.assign(holes, 0);
}

// Reads the runs of rows y - P to y + P, so y must lie in [P, h - P); computeValid asks for no
// other rows.
template <class Known>
std::int64_t Field<Known>::rowGaps(int y, std::vector<CentreGap>& out) const {
  out.clear();
  const int P = radius_, first = P, last = w_ - P - 1;
  for (int r = y - P; r <= y + P; ++r) {
    for (const HoleRun *run = runs_.data() + rowRuns_[r], *end = runs_.data() + rowRuns_[r + 1];
         run != end; ++run) {
      // Widens the run by the radius on both sides, within the columns where a patch fits. With P
      // = 2, hole columns 10 to 13 block centres 8 to 15.
      const int a = std::max(run->x0 - P, first), b = std::min(run->x1 - 1 + P, last);
      if (a <= b) out.push_back({a, b});
    }
  }
  std::sort(out.begin(), out.end(),
            [](const CentreGap& l, const CentreGap& r) { return l.x0 < r.x0; });
  std::size_t merged = 0;
  std::int64_t covered = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Joins overlapping and adjoining gaps in place: {3, 8}, {7, 10}, {11, 12} become {3, 12}.
    // isValid checks only the nearest gap starting at or before x, and the covered count must not
    // include a centre twice.
    if (merged > 0 && out[i].x0 <= out[merged - 1].x1 + 1) {
      out[merged - 1].x1 = std::max(out[merged - 1].x1, out[i].x1);
    } else {
      out[merged++] = out[i];
    }
  }
  out.resize(merged);
  for (const CentreGap& gap : out) covered += gap.x1 - gap.x0 + 1;
  return covered;
}

template <class Known>
void Field<Known>::computeValid() {
  std::fill(rowGaps_.begin(), rowGaps_.end(), 0);
  std::fill(validBefore_.begin(), validBefore_.end(), 0);
  gaps_.clear();
  const int P = radius_;
  // No patch fits: radius 4 needs at least 9 pixels each way. The tables were cleared first, so
  // validCount() is then 0.
  if (h_ - P <= P || w_ - P <= P) return;

  std::vector<std::int32_t> gapsInRow(h_, 0);
  std::vector<std::int64_t> validInRow(h_, 0);
  forEachBand(P, h_ - P, kBandRows, [&](int begin, int end) {
    std::vector<CentreGap> scratch;
    for (int y = begin; y < end; ++y) {
      // Of w - 2P centre columns, those not covered by gaps are valid.
      validInRow[y] = (w_ - 2 * P) - rowGaps(y, scratch);
      gapsInRow[y] = static_cast<std::int32_t>(scratch.size());
    }
  });
  for (int y = 0; y < h_; ++y) {
    rowGaps_[y + 1] = rowGaps_[y] + gapsInRow[y];
    validBefore_[y + 1] = validBefore_[y] + validInRow[y];
  }
  gaps_.resize(static_cast<std::size_t>(rowGaps_[h_]));
  forEachBand(P, h_ - P, kBandRows, [&](int begin, int end) {
    std::vector<CentreGap> scratch;
    for (int y = begin; y < end; ++y) {
      rowGaps(y, scratch);
      std::copy(scratch.begin(), scratch.end(), gaps_.begin() + rowGaps_[y]);
    }
  });
}

template <class Known>
void Field<Known>::validCentre(std::int64_t k, int& x, int& y) const {
  // Finds the last row whose running total is at most k, which skips rows without valid centres:
  // for totals 0, 0, 5, 5, 9 and k = 5 it is row 3.
  y = static_cast<int>(std::upper_bound(validBefore_.begin(), validBefore_.end(), k) -
                       validBefore_.begin()) -
      1;
  // Starts as if the row had no gaps, then jumps over each gap reached. With P = 2 and gap 5 to 8,
  // the centres are 2, 3, 4, 9, and rank 3 moves from column 5 to 9.
  std::int64_t column = radius_ + (k - validBefore_[y]);
  for (const CentreGap *gap = gaps_.data() + rowGaps_[y], *end = gaps_.data() + rowGaps_[y + 1];
       gap != end && gap->x0 <= column; ++gap) {
    column += gap->x1 - gap->x0 + 1;
  }
  x = static_cast<int>(column);
}

// The header declares these two instantiations extern, so their member code is generated here;
// another pixel type needs its own line.
template class Field<std::uint8_t>;
template class Field<float>;

}  // namespace lumatel::SmartFill
