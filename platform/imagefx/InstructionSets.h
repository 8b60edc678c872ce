// The instruction sets the pixel kernels choose from at run time: what this processor runs,
// lowered on request by the LUMATEL_SIMD environment variable ("baseline", "sse4", "avx2"), so
// that one machine can measure the paths an older processor takes. Every kernel family gives
// the same bytes on every level.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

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

// Of a family's kernel sets (anything with a `level`), the ones this processor runs, in the
// order given (slowest first).
template <class Set>
std::vector<const Set*> runnable(std::initializer_list<const Set*> built) {
  std::vector<const Set*> sets;
  for (const Set* set : built) {
    if (runs(set->level)) sets.push_back(set);
  }
  return sets;
}

// The last of them within allowed(): the fastest a family may choose.
template <class Set>
const Set* fastestAllowed(const std::vector<const Set*>& sets) {
  const Set* chosen = nullptr;
  for (const Set* set : sets) {
    if (set->level <= allowed()) chosen = set;
  }
  return chosen;
}

}  // namespace lumatel::simd
