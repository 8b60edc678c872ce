// The outline of a selection mask as the canvas draws its marching ants: every pixel border
// between a pixel inside (byte 128 or more) and one outside, cut into maximal straight runs,
// each run a separate two-point subpath. A run goes on where inside and outside swap sides,
// so two pixels that touch at a corner share the runs through that corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/IRect.h"
#include "platform/graphics/Path.h"

namespace lumatel {

// One run along pixel borders, from (x0, y0) to (x1, y1) in canvas pixels (y downward):
// horizontal with x0 < x1, or vertical with y0 < y1.
struct OutlineRun {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  friend bool operator==(const OutlineRun&, const OutlineRun&) = default;
};

// The runs of the outline of a width x height mask, in the order the path holds them: the
// horizontal runs of each grid line y = 0 ... height from the top, left to right, then the
// vertical runs of each grid line x = 0 ... width from the left, top to bottom; rows above the
// first and below the last, and columns beside the first and last, count as outside. Only
// `region` is scanned, so it must hold every byte of 128 or more (the canvas when unknown).
// Nothing when there are more than `maxRuns`: the search stops there.
std::optional<std::vector<OutlineRun>> outlineRuns(const std::uint8_t* mask, int width, int height,
                                                   const IRect& region, std::size_t maxRuns);

// The runs in order, each one move-to and one line-to.
Path outlinePath(std::span<const OutlineRun> runs);

// The four runs of a rectangle's border in outline order: top, bottom, left, right. None for
// an empty rectangle.
std::vector<OutlineRun> rectangleRuns(const IRect& rect);

}  // namespace lumatel
