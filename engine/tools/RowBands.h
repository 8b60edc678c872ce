// Row-parallel loops: a range of rows cut into bands of a fixed height, one task per band.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {

// Calls body(begin, end) for consecutive bands [begin, end) covering rows [first, last), in
// parallel. The bands do not depend on the thread count.
template <class Body>
void forEachRowBand(int first, int last, int bandRows, const Body& body) {
  if (last <= first) return;
  const int bands = (last - first + bandRows - 1) / bandRows;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int begin = first + static_cast<int>(band) * bandRows;
    body(begin, std::min(last, begin + bandRows));
  });
}

}  // namespace lumatel
