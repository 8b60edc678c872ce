// The instruction sets the pixel kernels choose from at run time: what this processor runs,
// lowered on request by the LUMATEL_SIMD environment variable ("baseline", "sse4", "avx2"), so
// that one machine can measure the paths an older processor takes. Every kernel family gives
// the same bytes on every level.
#pragma once

#include <string>

namespace lumatel::simd {

enum class Level { baseline, sse4, avx2, avx512 };

// "baseline", "sse4", "avx2" or "avx512".
const char* name(Level level);

// True when this processor runs the level's instructions (SSE4.1 for sse4, AVX2 for avx2,
// AVX-512F for avx512; baseline always).
bool runs(Level level);

// The highest level a kernel family may choose: the highest this processor runs, or the one
// LUMATEL_SIMD names when that is lower. Read once per process.
Level allowed();

// The processor features that choose kernels, as "sse4.2 avx2 fma, no avx512f".
std::string processorFeatures();

}  // namespace lumatel::simd
