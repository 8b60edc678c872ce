// Part of every benchmark program: the report's context names the processor features that
// choose kernels and the kernel sets this run chose, so that every figure says what ran.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/AdjustmentLoops.h"
#include "engine/core/CompositorKernels.h"
#include "platform/imagefx/GaussianCascade.h"
#include "platform/imagefx/InstructionSets.h"

namespace lumatel::bench {
namespace {

const bool described = [] {
  benchmark::AddCustomContext("processor_features", simd::processorFeatures());
  const char* requested = std::getenv("LUMATEL_SIMD");
  benchmark::AddCustomContext("kernels_allowed", std::string(simd::name(simd::allowed())) +
                                                     (requested ? " (LUMATEL_SIMD)" : ""));
  benchmark::AddCustomContext("compositor_kernels", compositor::kernels().name());
  benchmark::AddCustomContext("adjustment_loops", adjust::pixelLoops().name());
  benchmark::AddCustomContext("box_cascade_kernels", cascade::kernels().name());
  return true;
}();

}  // namespace
}  // namespace lumatel::bench
