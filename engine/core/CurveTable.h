// The table of a tone curve: a monotone cubic spline through its control points, sampled
// evenly over the input range 0...1. Shared by the curves adjustment and the curves editor.
#pragma once

#include <vector>

#include "engine/core/AdjustmentSpec.h"

namespace lumatel {

// `n` outputs (n <= 0 gives none); entry j is the curve at input j / (n - 1), and the one
// entry of a one-entry table is the curve at input 0. Points may come in any order and lie
// outside 0...1. No points stand for the straight line (0, 0), (1, 1); a single point gives
// its own y everywhere, unclamped; otherwise every entry is clamped to 0...1 (NaN gives 0).
std::vector<float> curveTable(const std::vector<CurvePoint>& points, int n);

}  // namespace lumatel
