#include "engine/core/AdjustmentLoops.h"

namespace lumatel::adjust {

std::vector<const PixelLoops*> availablePixelLoops() {
  std::vector<const PixelLoops*> sets{&kBaselinePixelLoops};
#ifdef LUMATEL_HAVE_AVX2_ADJUSTMENTS
  if (__builtin_cpu_supports("avx2")) sets.push_back(&kAvx2PixelLoops);
#endif
#ifdef LUMATEL_HAVE_AVX512_ADJUSTMENTS
  if (__builtin_cpu_supports("avx512f")) sets.push_back(&kAvx512PixelLoops);
#endif
  return sets;
}

const PixelLoops& pixelLoops() {
  static const PixelLoops* const best = availablePixelLoops().back();
  return *best;
}

}  // namespace lumatel::adjust
