// The colour-difference field of a heal: over a rectangle of cells, the differences of the
// boundary cells stay fixed and those of the inside cells relax toward the mean of their
// neighbours, so that the boundary's difference spreads smoothly over the patch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumatel {

enum class HealCell : std::uint8_t {
  free,    // neither read nor written
  known,   // a boundary cell: its difference is fixed
  inside,  // a cell that relaxes
};

using HealDifference = std::array<float, 3>;

class HealField {
 public:
  // The over-relaxation factor of every sweep.
  static constexpr float kOverRelaxation = 1.85f;

  // A field over width x height cells with the given roles (row-major, one per cell) and every
  // difference 0. Throws std::invalid_argument when the roles are not width x height.
  HealField(int width, int height, const std::vector<HealCell>& roles);

  int width() const { return width_; }
  int height() const { return height_; }

  // The difference of a known or inside cell (a free cell's stays 0: it is never set).
  void set(int i, int j, const HealDifference& difference);
  HealDifference get(int i, int j) const;

  // Sweeps over the inside cells, rows top to bottom and cells left to right, setting each
  // difference d to d + (a - d) x kOverRelaxation, where a is the mean of its neighbours (left,
  // right, up, down, summed in that order) that lie in the rectangle and are inside or known;
  // each update is seen by the cells after it. A cell without such a neighbour keeps its
  // difference. Stops after `maxSweeps` sweeps, or after the first sweep in which no difference
  // moved by `tolerance` or more (0: never early). Returns the number of sweeps made.
  //
  // The cells are stored in bands of 16 rows, each row shifted one column against the one above,
  // so that the 16 cells of one column of a band are updated together: each of them reads only
  // cells that are done in this sweep (left, up) or not yet (right, down), exactly as one cell
  // after the other would. The result is the same bytes, on every instruction set.
  int relax(int maxSweeps, float tolerance);

 private:
  // Where a band's columns start in the value and count arrays, and which columns it keeps:
  // those of its known and inside cells, with one column more on either side. A column outside
  // holds only free cells, which read as 0.
  struct Band {
    std::size_t start = 0;
    int lo = 0, hi = -1;
    int firstStep = 0, lastStep = -1;  // the columns holding inside cells
  };
  // Where a kept cell lies: its band's column and its lane; nothing for a cell outside the
  // rectangle or a free one outside its band's columns.
  struct Slot {
    std::size_t column;
    int lane;
  };
  std::optional<Slot> slot(int i, int j) const;

  int width_;
  int height_;
  std::vector<Band> bands_;
  std::vector<float> values_;        // per kept column of a band: 3 channels of 16 values
  std::vector<std::int8_t> counts_;  // per kept column of a band: 16 neighbour counts, 0 when fixed
};

}  // namespace lumatel
