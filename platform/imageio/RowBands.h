// The row schedule of this layer's pixel loops, used only inside it.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::imageio {

// Runs body(first, last) over bands of 32 rows on the worker threads; bands write apart.
template <typename Body>
void forRowBands(int height, const Body& body) {
  constexpr int kRowsPerBand = 32;
  const std::size_t bands = static_cast<std::size_t>((height + kRowsPerBand - 1) / kRowsPerBand);
  concurrentPerform(bands, [&](std::size_t band) {
    const int first = static_cast<int>(band) * kRowsPerBand;
    body(first, std::min(height, first + kRowsPerBand));
  });
}

}  // namespace lumatel::imageio
