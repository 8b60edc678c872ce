// The compositor kernels every processor runs: four lanes (SSE2 on x86-64).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/BlendMode.h"
#include "engine/core/CompositeInput.h"
#include "engine/core/CompositorKernels.h"

#define LUMATEL_KERNEL_LANES 4
#define LUMATEL_KERNEL_TABLE kBaselineKernels
#define LUMATEL_KERNEL_LEVEL simd::Level::baseline
#include "engine/core/CompositorKernelLoops.h"
