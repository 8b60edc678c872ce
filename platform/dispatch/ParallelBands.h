// Parallel loops over a range of indices (rows, hole pixels) cut into bands of a fixed size,
// one task per band.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {

// Calls body(begin, end) for consecutive bands [begin, end) covering [first, last), in
// parallel. The bands do not depend on the thread count.
template <class Body>
void forEachBand(int first, int last, int bandSize, const Body& body) {
  if (last <= first) return;
  const int bands = (last - first + bandSize - 1) / bandSize;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int begin = first + static_cast<int>(band) * bandSize;
    body(begin, std::min(last, begin + bandSize));
  });
}

}  // namespace lumatel
