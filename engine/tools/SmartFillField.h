// One level of Smart Fill's work area: the hole as runs of pixels, the colour estimates and
// source offsets of its pixels, and the patch centres that lie wholly outside it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumatel::SmartFill {

// Hole pixels of one row in columns [x0, x1); the first of them has slot number `slot`.
struct HoleRun {
  std::int32_t x0;
  std::int32_t x1;
  std::int32_t slot;
};

// Patch centres [x0, x1] of one row whose patch would reach into the hole.
struct CentreGap {
  std::int32_t x0;
  std::int32_t x1;
};

// A level of w x h pixels with patch radius P. The colours of the pixels outside the hole are
// read from `known` (four values per pixel, r, g, b, a premultiplied in 0...255, `knownStride`
// values between rows: the picture's own bytes at full size, block averages when reduced) and
// never change. What does change (colour estimates, source offsets) is kept per hole pixel, in
// slots numbered in ascending pixel order, and the valid centres are kept as the gaps the hole
// leaves in each row, so a level costs memory in proportion to its hole rather than its area.
template <class Known>
class Field {
 public:
  Field(int w, int h, int radius, const Known* known, std::ptrdiff_t knownStride);

  // The hole: the pixels whose byte in `rows` (one byte per pixel, `stride` bytes between
  // rows) is `threshold` or more. Every estimate and offset starts at 0.
  void setHole(const std::uint8_t* rows, std::ptrdiff_t stride, std::uint8_t threshold);
  // Finds the valid centres: those whose patch lies inside the level and holds no hole pixel.
  void computeValid();

  int w() const { return w_; }
  int h() const { return h_; }
  int radius() const { return radius_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

  // Hole pixels by slot.
  std::int32_t holeCount() const { return static_cast<std::int32_t>(holeX_.size()); }
  std::int32_t holeX(std::int32_t slot) const { return holeX_[slot]; }
  std::int32_t holeY(std::int32_t slot) const { return holeY_[slot]; }
  float* px(std::int32_t slot) { return px_.data() + static_cast<std::size_t>(slot) * 4; }
  const float* px(std::int32_t slot) const {
    return px_.data() + static_cast<std::size_t>(slot) * 4;
  }
  std::int32_t& ox(std::int32_t slot) { return ox_[slot]; }
  std::int32_t& oy(std::int32_t slot) { return oy_[slot]; }
  std::int32_t ox(std::int32_t slot) const { return ox_[slot]; }
  std::int32_t oy(std::int32_t slot) const { return oy_[slot]; }

  // The slot of a hole pixel, -1 for a pixel outside the hole or the level.
  std::int32_t slotAt(int x, int y) const {
    if (y < 0 || y >= h_) return -1;
    const HoleRun* begin = runs_.data() + rowRuns_[y];
    const HoleRun* end = runs_.data() + rowRuns_[y + 1];
    const HoleRun* run =
        std::upper_bound(begin, end, x, [](int value, const HoleRun& r) { return value < r.x0; });
    if (run == begin) return -1;
    --run;
    return x < run->x1 ? run->slot + (x - run->x0) : -1;
  }
  // The row's hole runs that end after column x, in ascending order.
  const HoleRun* runsFrom(int y, int x) const {
    const HoleRun* begin = runs_.data() + rowRuns_[y];
    const HoleRun* end = runs_.data() + rowRuns_[y + 1];
    return std::upper_bound(begin, end, x,
                            [](int value, const HoleRun& r) { return value < r.x1; });
  }
  const HoleRun* runsEnd(int y) const { return runs_.data() + rowRuns_[y + 1]; }

  // The stored colour of a pixel outside the hole.
  const Known* known(int x, int y) const {
    return known_ + y * knownStride_ + static_cast<std::ptrdiff_t>(x) * 4;
  }
  std::ptrdiff_t knownStride() const { return knownStride_; }
  // The current colour of any pixel of the level: its estimate in the hole, else its own.
  void colour(int x, int y, float out[4]) const {
    const std::int32_t slot = slotAt(x, y);
    if (slot >= 0) {
      std::copy_n(px(slot), 4, out);
    } else {
      const Known* k = known(x, y);
      for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(k[c]);
    }
  }

  // Calls knownSpan(a, b) for the columns [a, b) of row y outside the hole and holeSpan(a, b,
  // slot) for hole columns [a, b) whose first slot is `slot`, left to right over [x0, x1).
  template <class KnownSpan, class HoleSpan>
  void forEachSpan(int y, int x0, int x1, KnownSpan knownSpan, HoleSpan holeSpan) const {
    int x = x0;
    for (const HoleRun *run = runsFrom(y, x0), *end = runsEnd(y); run != end && run->x0 < x1;
         ++run) {
      const int a = std::max<int>(run->x0, x0), b = std::min<int>(run->x1, x1);
      if (x < a) knownSpan(x, a);
      holeSpan(a, b, run->slot + (a - run->x0));
      x = b;
    }
    if (x < x1) knownSpan(x, x1);
  }

  // Calls row(y, x0, x1) for the rows of the window of the given radius around (x, y),
  // clipped to the level: rows top to bottom, each with its columns [x0, x1).
  template <class Row>
  void forEachWindowRow(int x, int y, int radius, Row row) const {
    const int x0 = std::max(0, x - radius), x1 = std::min(w_, x + radius + 1);
    for (int yy = std::max(0, y - radius), y1 = std::min(h_, y + radius + 1); yy < y1; ++yy) {
      row(yy, x0, x1);
    }
  }

  // Calls pixel(x, y, slot) for the hole pixels of that window, in the same order.
  template <class Pixel>
  void forEachWindowHolePixel(int x, int y, int radius, Pixel pixel) const {
    forEachWindowRow(x, y, radius, [&](int yy, int x0, int x1) {
      forEachSpan(
          yy, x0, x1, [](int, int) {},
          [&](int a, int b, std::int32_t slot) {
            for (int xx = a; xx < b; ++xx) pixel(xx, yy, slot + (xx - a));
          });
    });
  }

  std::int64_t validCount() const { return validBefore_.back(); }
  bool isValid(int x, int y) const {
    if (y < radius_ || y >= h_ - radius_ || x < radius_ || x >= w_ - radius_) return false;
    const CentreGap* begin = gaps_.data() + rowGaps_[y];
    const CentreGap* end = gaps_.data() + rowGaps_[y + 1];
    const CentreGap* gap =
        std::upper_bound(begin, end, x, [](int value, const CentreGap& g) { return value < g.x0; });
    return gap == begin || (gap - 1)->x1 < x;
  }
  // The valid centre at position k (0 <= k < validCount()) of the valid centres in ascending
  // pixel order.
  void validCentre(std::int64_t k, int& x, int& y) const;

 private:
  // The gaps of row y, merged and in ascending order, written to `out`; returns how many
  // centres they cover.
  std::int64_t rowGaps(int y, std::vector<CentreGap>& out) const;

  int w_;
  int h_;
  int radius_;
  const Known* known_;
  std::ptrdiff_t knownStride_;

  std::vector<std::int32_t> rowRuns_;  // h + 1 offsets into runs_
  std::vector<HoleRun> runs_;
  std::vector<std::int32_t> holeX_;
  std::vector<std::int32_t> holeY_;
  std::vector<float> px_;
  std::vector<std::int32_t> ox_;
  std::vector<std::int32_t> oy_;

  std::vector<std::int32_t> rowGaps_;  // h + 1 offsets into gaps_
  std::vector<CentreGap> gaps_;
  std::vector<std::int64_t> validBefore_;  // h + 1: valid centres in the rows above
};

extern template class Field<std::uint8_t>;
extern template class Field<float>;

}  // namespace lumatel::SmartFill
