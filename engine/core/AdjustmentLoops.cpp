#include "engine/core/AdjustmentLoops.h"

namespace lumatel::adjust {

std::vector<const PixelLoops*> availablePixelLoops() {
  std::vector<const PixelLoops*> sets{&kBaselinePixelLoops};
#ifdef LUMATEL_HAVE_AVX2_ADJUSTMENTS
  sets.push_back(&kAvx2PixelLoops);
#endif
#ifdef LUMATEL_HAVE_AVX512_ADJUSTMENTS
  sets.push_back(&kAvx512PixelLoops);
#endif
  std::erase_if(sets, [](const PixelLoops* set) { return !simd::runs(set->level); });
  return sets;
}

const PixelLoops& pixelLoops() {
  static const PixelLoops* const best = [] {
    const PixelLoops* chosen = nullptr;
    for (const PixelLoops* set : availablePixelLoops()) {
      if (set->level <= simd::allowed()) chosen = set;
    }
    return chosen;
  }();
  return *best;
}

}  // namespace lumatel::adjust
