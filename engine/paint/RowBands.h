// Row-parallel loops over a canvas: bands of a fixed number of rows, run on the worker threads.
// The bands depend on the height alone, so results never depend on the thread count.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {

inline constexpr int kRowsPerBand = 64;

// body(firstRow, endRow) for every band of rows in [0, height).
template <class Body>
void forEachRowBand(int height, Body&& body) {
  if (height <= 0) return;
  const int bands = (height + kRowsPerBand - 1) / kRowsPerBand;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int first = static_cast<int>(band) * kRowsPerBand;
    body(first, std::min(height, first + kRowsPerBand));
  });
}

}  // namespace lumatel
