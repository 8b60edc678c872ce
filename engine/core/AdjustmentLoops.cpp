/*
 * Lists the pixel loop sets built in and runnable here, and settles on one at the first call of
 * pixelLoops, kept for the whole process.
 */
#include "engine/core/AdjustmentLoops.h"

namespace lumatel::adjust {

std::vector<const PixelLoops*> availablePixelLoops() {
  return simd::runnable<PixelLoops>({
      &kBaselinePixelLoops,
#ifdef LUMATEL_HAVE_AVX2_ADJUSTMENTS
      &kAvx2PixelLoops,
#endif
#ifdef LUMATEL_HAVE_AVX512_ADJUSTMENTS
      &kAvx512PixelLoops,
#endif
  });
}

const PixelLoops& pixelLoops() {
  static const PixelLoops* const best = simd::fastestAllowed(availablePixelLoops());
  return *best;
}

}  // namespace lumatel::adjust
