// Copies of whole-picture data that bypass the caches: when a picture is cut into tiles or
// tiles are put back together, nothing reads the written bytes soon, and skipping the read
// for ownership of every destination line saves a third of the memory traffic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumatel {

// Copies `bytes` (a multiple of 64) to a 16-byte-aligned destination. Call streamingFence()
// before other threads read what was written.
inline void streamingCopy(std::uint8_t* destination, const std::uint8_t* source,
                          std::size_t bytes) {
#if defined(__SSE2__)
  if (reinterpret_cast<std::uintptr_t>(destination) % 16 == 0 && bytes % 64 == 0) {
    for (std::size_t i = 0; i < bytes; i += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 48));
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i), a);
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 16), b);
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 32), c);
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination + i + 48), d);
    }
    return;
  }
#endif
  std::memcpy(destination, source, bytes);
}

// Orders the streaming stores before the stores that follow, such as handing the memory over.
inline void streamingFence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace lumatel
