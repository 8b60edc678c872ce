// The compositor kernels for processors with AVX2: eight lanes. Every header is included
// before the target switch, so that only this file's own functions are built for AVX2; no
// fused multiply-add is enabled, so the bytes equal the baseline's.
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

#ifdef LUMATEL_HAVE_AVX2_KERNELS
#pragma GCC target("avx2")
#define LUMATEL_KERNEL_LANES 8
#define LUMATEL_KERNEL_TABLE kAvx2Kernels
#define LUMATEL_KERNEL_LEVEL simd::Level::avx2
#include "engine/core/CompositorKernelLoops.h"
#endif
