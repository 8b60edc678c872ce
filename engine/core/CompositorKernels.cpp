#include "engine/core/CompositorKernels.h"

namespace lumatel::compositor {

std::vector<const Kernels*> availableKernels() {
  std::vector<const Kernels*> sets{&kBaselineKernels};
#ifdef LUMATEL_HAVE_SSE4_KERNELS
  sets.push_back(&kSse4Kernels);
#endif
#ifdef LUMATEL_HAVE_AVX2_KERNELS
  sets.push_back(&kAvx2Kernels);
#endif
#ifdef LUMATEL_HAVE_AVX512_KERNELS
  sets.push_back(&kAvx512Kernels);
#endif
  std::erase_if(sets, [](const Kernels* set) { return !simd::runs(set->level); });
  return sets;
}

const Kernels& kernels() {
  static const Kernels* const best = [] {
    const Kernels* chosen = nullptr;
    for (const Kernels* set : availableKernels()) {
      if (set->level <= simd::allowed()) chosen = set;
    }
    return chosen;
  }();
  return *best;
}

}  // namespace lumatel::compositor
