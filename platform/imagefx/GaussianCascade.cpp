#include "platform/imagefx/GaussianCascade.h"

#include <atomic>

namespace lumatel::cascade {
namespace {

std::atomic<const Kernels*> forced{nullptr};

}  // namespace

std::vector<const Kernels*> availableKernels() {
  std::vector<const Kernels*> sets{&kBaselineKernels};
#ifdef LUMATEL_HAVE_AVX2_CASCADE
  sets.push_back(&kAvx2Kernels);
#endif
  std::erase_if(sets, [](const Kernels* set) { return !simd::runs(set->level); });
  return sets;
}

const Kernels& kernels() {
  if (const Kernels* set = forced.load(std::memory_order_acquire)) return *set;
  static const Kernels* const best = [] {
    const Kernels* chosen = nullptr;
    for (const Kernels* set : availableKernels()) {
      if (set->level <= simd::allowed()) chosen = set;
    }
    return chosen;
  }();
  return *best;
}

void forceKernels(const Kernels* set) { forced.store(set, std::memory_order_release); }

}  // namespace lumatel::cascade
