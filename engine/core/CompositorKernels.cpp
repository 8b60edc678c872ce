/*
 * Collects the kernel sets built into the program that this processor can run, and settles on the
 * fastest allowed one at the first kernels() call.
 */
#include "engine/core/CompositorKernels.h"

namespace lumatel::compositor {

std::vector<const Kernels*> availableKernels() {
  return simd::runnable<Kernels>({
      &kBaselineKernels,
#ifdef LUMATEL_HAVE_SSE4_KERNELS
      &kSse4Kernels,
#endif
#ifdef LUMATEL_HAVE_AVX2_KERNELS
      &kAvx2Kernels,
#endif
#ifdef LUMATEL_HAVE_AVX512_KERNELS
      &kAvx512Kernels,
#endif
  });
}

const Kernels& kernels() {
  static const Kernels* const best = simd::fastestAllowed(availableKernels());
  return *best;
}

}  // namespace lumatel::compositor
