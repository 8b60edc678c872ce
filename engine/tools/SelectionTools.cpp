/*
 * Turns raw coverage bytes into a selection object and back. A new mask is checked, merged with
 * the current selection, measured and traced, and its bytes and path then move together into one
 * shared constant object. Tracing gives up past a fixed number of runs and falls back to a
 * rectangle, which keeps the path cheap to draw.
 */
#include "engine/tools/SelectionTools.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/paint/MaskOutline.h"
#include "engine/paint/SelectionCombine.h"
#include "engine/tools/SelectionOutline.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::SelectionTools {
namespace {

// Two points a run: an outline of more runs than this costs more to draw than it shows.
constexpr std::size_t kMaxOutlineRuns = kMaxOutlineCorners / 2;

// The outline of a mask whose bytes of 128 or more all lie inside `bounds`, or the border of
// the bounds when it is too ragged to trace.
Path outlineWithin(const std::uint8_t* mask, int width, int height, const IRect& bounds) {
  // No runs and too many runs are different answers: a mask whose bytes all lie below 128 gives an
  // empty list and so an empty path, while only a missing list brings in the rectangle.
  const auto runs = outlineRuns(mask, width, height, bounds, kMaxOutlineRuns);
  return outlinePath(runs ? *runs : rectangleRuns(bounds));
}

}  // namespace

SelectionPtr selection(std::span<const std::uint8_t> mask, int width, int height, SelectionOp op,
                       const SelectionPtr& existing) {
  // Tested before the product below, where a negative size cast to size_t would become huge.
  if (width < 0 || height < 0) return nullptr;
  if (mask.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return nullptr;
  }
  const bool combines = existing && op != SelectionOp::replace;
  if (!combines && (op == SelectionOp::subtract || op == SelectionOp::intersect)) return nullptr;
  // The bytes start out unset, so one branch below must fill them all; when neither runs, the mask
  // holds no bytes.
  CoverageMask data(width, height, CoverageMask::Uninitialized{});
  if (combines) {
    combineCoverage(op, existing->mask(), mask.data(), data.data(), width, height);
  } else if (!mask.empty()) {
    std::memcpy(data.data(), mask.data(), mask.size());
  }
  const IRect bounds = data.bounds();
  if (bounds.isEmpty()) return nullptr;
  // The path has to be traced before the next line moves the bytes away.
  Path path = outlineWithin(data.data(), width, height, bounds);
  return std::make_shared<const Selection>(std::move(data), std::move(path));
}

Path outline(std::span<const std::uint8_t> mask, int width, int height) {
  requireMaskLength(mask, width, height, "outline");
  const IRect canvas{0, 0, width, height};
  if (const auto runs = outlineRuns(mask.data(), width, height, canvas, kMaxOutlineRuns)) {
    return outlinePath(*runs);
  }
  // Reached only when there were too many runs, so some byte is 128 or more and the bounds are not
  // empty. The copy exists only to measure them.
  CoverageMask copy(width, height, CoverageMask::Uninitialized{});
  std::memcpy(copy.data(), mask.data(), mask.size());
  return outlinePath(rectangleRuns(copy.bounds()));
}

SelectionMask fromAlpha(const TileSet& set) {
  const TileGrid& grid = set.grid();
  const std::size_t width = static_cast<std::size_t>(grid.width());
  SelectionMask mask(width * static_cast<std::size_t>(grid.height()), 0);
  // Tiles are copied in parallel without a lock, which relies on their rectangles not overlapping.
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t k) {
    const int index = static_cast<int>(k);
    const TilePtr& tile = set.tile(index);
    if (!tile) return;  // absent: transparent, already 0
    const IRect r = grid.rect(index);
    for (int ty = 0; ty < r.h; ++ty) {
      // Alpha is the fourth byte of each pixel: tx = 2 reads byte 3 + 8 = 11 of the tile's row.
      const std::uint8_t* alpha = tile->row(ty) + 3;
      std::uint8_t* out =
          mask.data() + static_cast<std::size_t>(r.y + ty) * width + static_cast<std::size_t>(r.x);
      for (int tx = 0; tx < r.w; ++tx) out[tx] = alpha[static_cast<std::size_t>(tx) * 4];
    }
  });
  return mask;
}

SelectionMask maskArray(const Selection& selection) {
  const CoverageMask& mask = selection.mask();
  return SelectionMask(mask.data(), mask.data() + mask.size());
}

}  // namespace lumatel::SelectionTools
