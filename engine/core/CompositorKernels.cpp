#include "engine/core/CompositorKernels.h"

namespace lumatel::compositor {

std::vector<const Kernels*> availableKernels() {
  std::vector<const Kernels*> sets{&kBaselineKernels};
#ifdef LUMATEL_HAVE_AVX2_KERNELS
  if (__builtin_cpu_supports("avx2")) sets.push_back(&kAvx2Kernels);
#endif
#ifdef LUMATEL_HAVE_AVX512_KERNELS
  if (__builtin_cpu_supports("avx512f")) sets.push_back(&kAvx512Kernels);
#endif
  return sets;
}

const Kernels& kernels() {
  static const Kernels* const best = availableKernels().back();
  return *best;
}

}  // namespace lumatel::compositor
