#include "engine/tools/HealField.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace lumatel {
namespace {

constexpr int kLanes = 16;
constexpr std::size_t kColumnValues = 3 * kLanes;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
// The same lanes at any float's address. Loads and stores go through this type inside the
// sweep, never through a function taking or returning lanes, whose calling convention would
// differ between the instruction sets the sweep is built for.
using UnalignedLanes =
    float __attribute__((vector_size(kLanes * sizeof(float)), aligned(alignof(float)), may_alias));
#define LANES_AT(p) (*reinterpret_cast<UnalignedLanes*>(p))
#define CONST_LANES_AT(p) (*reinterpret_cast<const UnalignedLanes*>(p))
// Neighbour counts, one byte a lane: a quarter of the memory the sweep streams per column.
using CountLanes = std::int8_t __attribute__((vector_size(kLanes)));
using IntLanes = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

struct BandView {
  std::size_t start;
  int lo, hi, firstStep, lastStep;
};

// The value of channel c of a band's lane at a column; 0 outside the columns it keeps.
inline float edgeValue(const float* values, const BandView* band, int column, int c, int lane) {
  if (!band || column < band->lo || column > band->hi) return 0.0f;
  return values[(band->start + static_cast<std::size_t>(column - band->lo)) * kColumnValues +
                static_cast<std::size_t>(c) * kLanes + static_cast<std::size_t>(lane)];
}

// Updates the 16 cells of one column of a band. The band's cell of lane g at column t is the
// rectangle's cell (t - g - 1, 16b + g): at column t the cell to the left and the one above lie
// at column t - 1 (lanes g and g - 1), the cell to the right and the one below at column t + 1
// (lanes g and g + 1). The first lane's upper neighbour and the last lane's lower one belong to
// the bands around.
// `left` holds the three channels of column t - 1 as this sweep left them and receives those of
// column t, so that the next column need not read back what was just stored.
__attribute__((always_inline)) inline void relaxColumn(float* values, const std::int8_t* counts,
                                                       const BandView* bands, int bandCount, int b,
                                                       int t, Lanes (&left)[3], Lanes& largest) {
  const BandView& band = bands[b];
  const BandView* above = b > 0 ? &bands[b - 1] : nullptr;
  const BandView* below = b + 1 < bandCount ? &bands[b + 1] : nullptr;
  const Lanes zero = {};
  const std::size_t column = band.start + static_cast<std::size_t>(t - band.lo);
  CountLanes packed;
  std::memcpy(&packed, counts + column * kLanes, sizeof packed);
  // Widened to 32 bits first: that and the conversion to floats are single instructions.
  const Lanes n = __builtin_convertvector(__builtin_convertvector(packed, IntLanes), Lanes);
  const auto active = n > zero;
  const Lanes divisor = active ? n : zero + 1.0f;
  for (int c = 0; c < 3; ++c) {
    float* at = values + column * kColumnValues + static_cast<std::size_t>(c) * kLanes;
    const Lanes old = LANES_AT(at);
    const Lanes right = LANES_AT(at + kColumnValues);
    Lanes up = __builtin_shufflevector(left[c], left[c], 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                       12, 13, 14);
    up[0] = edgeValue(values, above, t + kLanes - 1, c, kLanes - 1);
    Lanes down = __builtin_shufflevector(right, right, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                         14, 15, 15);
    down[kLanes - 1] = edgeValue(values, below, t - kLanes + 1, c, 0);
    // Neighbours outside the rectangle or free hold 0, which leaves the sum as it was.
    const Lanes mean = (((left[c] + right) + up) + down) / divisor;
    const Lanes next = old + (mean - old) * HealField::kOverRelaxation;
    const Lanes delta = next - old;
    const Lanes moved = active ? (delta < zero ? -delta : delta) : zero;
    largest = moved > largest ? moved : largest;
    left[c] = active ? next : old;
    LANES_AT(at) = left[c];
  }
}

// One sweep over every band, top to bottom; returns the largest move of any difference.
__attribute__((target_clones("avx512f", "avx2", "default"))) float sweepBands(
    float* values, const std::int8_t* counts, const BandView* bands, int bandCount) {
  Lanes largest = {};
  for (int b = 0; b < bandCount; ++b) {
    const BandView& band = bands[b];
    if (band.firstStep > band.lastStep) continue;
    const float* before =
        values +
        (band.start + static_cast<std::size_t>(band.firstStep - 1 - band.lo)) * kColumnValues;
    Lanes left[3] = {CONST_LANES_AT(before), CONST_LANES_AT(before + kLanes),
                     CONST_LANES_AT(before + 2 * kLanes)};
    for (int t = band.firstStep; t <= band.lastStep; ++t) {
      relaxColumn(values, counts, bands, bandCount, b, t, left, largest);
    }
  }
  float result = 0;
  for (int l = 0; l < kLanes; ++l) result = std::max(result, largest[l]);
  return result;
}

}  // namespace

HealField::HealField(int width, int height, const std::vector<HealCell>& roles)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (roles.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw std::invalid_argument("a heal field needs one role per cell");
  }
  const auto role = [&](int i, int j) { return roles[static_cast<std::size_t>(j) * width_ + i]; };
  bands_.resize(static_cast<std::size_t>((height_ + kLanes - 1) / kLanes));
  std::size_t columns = 0;
  for (std::size_t b = 0; b < bands_.size(); ++b) {
    Band& band = bands_[b];
    int lo = std::numeric_limits<int>::max(), hi = -1;
    band.firstStep = std::numeric_limits<int>::max();
    for (int g = 0; g < kLanes; ++g) {
      const int j = static_cast<int>(b) * kLanes + g;
      if (j >= height_) break;
      for (int i = 0; i < width_; ++i) {
        if (role(i, j) == HealCell::free) continue;
        lo = std::min(lo, i + g + 1);
        hi = std::max(hi, i + g + 1);
        if (role(i, j) == HealCell::inside) {
          band.firstStep = std::min(band.firstStep, i + g + 1);
          band.lastStep = std::max(band.lastStep, i + g + 1);
        }
      }
    }
    if (hi < 0) continue;
    band.lo = lo - 1;
    band.hi = hi + 1;
    band.start = columns;
    columns += static_cast<std::size_t>(band.hi - band.lo + 1);
  }
  values_.assign(columns * kColumnValues, 0.0f);
  counts_.assign(columns * kLanes, 0);
  for (int j = 0; j < height_; ++j) {
    for (int i = 0; i < width_; ++i) {
      if (role(i, j) != HealCell::inside) continue;
      const auto counted = [&](int x, int y) { return role(x, y) != HealCell::free ? 1 : 0; };
      const int n = (i > 0 ? counted(i - 1, j) : 0) + (i < width_ - 1 ? counted(i + 1, j) : 0) +
                    (j > 0 ? counted(i, j - 1) : 0) + (j < height_ - 1 ? counted(i, j + 1) : 0);
      const Slot at = *slot(i, j);
      counts_[at.column * kLanes + static_cast<std::size_t>(at.lane)] = static_cast<std::int8_t>(n);
    }
  }
}

std::optional<HealField::Slot> HealField::slot(int i, int j) const {
  if (i < 0 || j < 0 || i >= width_ || j >= height_) return std::nullopt;
  const Band& band = bands_[static_cast<std::size_t>(j / kLanes)];
  const int g = j % kLanes, column = i + g + 1;
  if (column < band.lo || column > band.hi) return std::nullopt;
  return Slot{band.start + static_cast<std::size_t>(column - band.lo), g};
}

void HealField::set(int i, int j, const HealDifference& difference) {
  const std::optional<Slot> at = slot(i, j);
  if (!at) return;
  for (int c = 0; c < 3; ++c) {
    values_[at->column * kColumnValues + static_cast<std::size_t>(c) * kLanes +
            static_cast<std::size_t>(at->lane)] = difference[c];
  }
}

HealDifference HealField::get(int i, int j) const {
  const std::optional<Slot> at = slot(i, j);
  if (!at) return {0, 0, 0};
  const std::size_t first = at->column * kColumnValues + static_cast<std::size_t>(at->lane);
  return {values_[first], values_[first + kLanes], values_[first + 2 * kLanes]};
}

int HealField::relax(int maxSweeps, float tolerance) {
  std::vector<BandView> views;
  views.reserve(bands_.size());
  for (const Band& band : bands_) {
    views.push_back({band.start, band.lo, band.hi, band.firstStep, band.lastStep});
  }
  for (int sweep = 1; sweep <= maxSweeps; ++sweep) {
    const float moved =
        sweepBands(values_.data(), counts_.data(), views.data(), static_cast<int>(views.size()));
    if (moved < tolerance) return sweep;
  }
  return std::max(maxSweeps, 0);
}

}  // namespace lumatel
