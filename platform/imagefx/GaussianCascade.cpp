/*
 * Picks the kernel set for the box cascade: a forced set wins, otherwise the fastest allowed one.
 */
#include "platform/imagefx/GaussianCascade.h"

#include <atomic>

namespace lumatel::cascade {
namespace {

std::atomic<const Kernels*> forced{nullptr};

}  // namespace

std::vector<const Kernels*> availableKernels() {
  return simd::runnable<Kernels>({
      &kBaselineKernels,
#ifdef LUMATEL_HAVE_AVX2_CASCADE
      &kAvx2Kernels,
#endif
  });
}

const Kernels& kernels() {
  if (const Kernels* set = forced.load(std::memory_order_acquire)) return *set;
  // Chosen on the first unforced call and then kept, so later changes to the allowed level have no
  // effect.
  static const Kernels* const best = simd::fastestAllowed(availableKernels());
  return *best;
}

void forceKernels(const Kernels* set) { forced.store(set, std::memory_order_release); }

}  // namespace lumatel::cascade
