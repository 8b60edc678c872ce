// Memory for the layer's rasters: whole pictures on huge pages, and the last few released
// ones kept for the next raster of the same size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumatel::fx {

// Uninitialised memory of at least `bytes`; `capacity` receives what was given, to hand back.
// Throws std::bad_alloc when the system has none.
std::uint8_t* acquireRasterMemory(std::size_t bytes, std::size_t& capacity);
void releaseRasterMemory(std::uint8_t* memory, std::size_t capacity) noexcept;

}  // namespace lumatel::fx
