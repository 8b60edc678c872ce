// Patch comparison of Smart Fill: the pixels of a target window gathered once, and the cost of
// a candidate centre against them, abandoned early once it cannot beat the best so far.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/tools/SmartFillField.h"

namespace lumatel::SmartFill {

// The compared pixels of one target window, row by row, each with its colour and its place
// relative to the window's centre (as element offsets into a level's known colours).
class PatchTarget {
 public:
  explicit PatchTarget(int radius)
      : rowOffset_(static_cast<std::size_t>(2 * radius + 1)),
        rowEnd_(static_cast<std::size_t>(2 * radius + 1)),
        offset_(static_cast<std::size_t>(2 * radius + 1) * (2 * radius + 1)),
        value_(offset_.size() * 4) {}

  void clear() { rows_ = entries_ = 0; }
  void beginRow(std::ptrdiff_t rowOffset) { rowOffset_[rows_] = rowOffset; }
  template <class Value>
  void add(std::ptrdiff_t columnOffset, const Value* colour) {
    offset_[entries_] = columnOffset;
    float* v = value_.data() + static_cast<std::size_t>(entries_) * 4;
    for (int c = 0; c < 4; ++c) v[c] = static_cast<float>(colour[c]);
    ++entries_;
  }
  void endRow() { rowEnd_[rows_++] = entries_; }

  // The window around (x, y) inside the field: its known pixels and those hole pixels whose
  // slot `keep` accepts, with their current estimates.
  template <class Known, class Keep>
  void gather(const Field<Known>& f, int x, int y, Keep keep) {
    clear();
    f.forEachWindowRow(x, y, f.radius(), [&](int yy, int x0, int x1) {
      beginRow((yy - y) * f.knownStride());
      f.forEachSpan(
          yy, x0, x1,
          [&](int a, int b) {
            for (int xx = a; xx < b; ++xx) add((xx - x) * 4, f.known(xx, yy));
          },
          [&](int a, int b, std::int32_t slot) {
            for (int xx = a; xx < b; ++xx) {
              const std::int32_t s = slot + (xx - a);
              if (keep(s)) add((xx - x) * 4, f.px(s));
            }
          });
      endRow();
    });
  }

  int rows() const { return rows_; }
  int entries() const { return entries_; }

  // Tries the candidate whose centre colour is at `centre`: when `distance` is below
  // `bestCost` and distance + mean squared difference is strictly lower, stores that cost and
  // returns true. After each row, once more than `abandonAbove` pixels were compared, the
  // candidate is given up when the running mean already exceeds what is left of the best cost.
  // A window without compared pixels never wins.
  template <class Known>
  bool tryCandidate(const Known* centre, float distance, int abandonAbove, float& bestCost) const {
    if (!(distance < bestCost)) return false;
    const float limit = bestCost - distance;
    const std::ptrdiff_t* offset = offset_.data();
    const float* value = value_.data();
    float sum = 0;
    int e = 0;
    for (int r = 0; r < rows_; ++r) {
      const Known* row = centre + rowOffset_[r];
      for (const int end = rowEnd_[r]; e < end; ++e) {
        const Known* q = row + offset[e];
        const float* v = value + static_cast<std::size_t>(e) * 4;
        const float d0 = v[0] - static_cast<float>(q[0]);
        const float d1 = v[1] - static_cast<float>(q[1]);
        const float d2 = v[2] - static_cast<float>(q[2]);
        const float d3 = v[3] - static_cast<float>(q[3]);
        sum += d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3;
      }
      if (e > abandonAbove && sum / static_cast<float>(e) > limit) return false;
    }
    if (e == 0) return false;
    const float cost = sum / static_cast<float>(e) + distance;
    if (!(cost < bestCost)) return false;
    bestCost = cost;
    return true;
  }

 private:
  std::vector<std::ptrdiff_t> rowOffset_;
  std::vector<int> rowEnd_;
  std::vector<std::ptrdiff_t> offset_;
  std::vector<float> value_;
  int rows_ = 0;
  int entries_ = 0;
};

}  // namespace lumatel::SmartFill
