// The compositor kernels for processors with SSE4.1 but without AVX2: four lanes, with its byte
// shuffles and sign instructions. Every header is included before the target switch, so that
// only this file's own functions are built for SSE4.1; the bytes equal the baseline's.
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

#ifdef LUMATEL_HAVE_SSE4_KERNELS
#pragma GCC target("sse4.1")
#define LUMATEL_KERNEL_LANES 4
#define LUMATEL_KERNEL_SSE41 1
#define LUMATEL_KERNEL_TABLE kSse4Kernels
#define LUMATEL_KERNEL_LEVEL simd::Level::sse4
#include "engine/core/CompositorKernelLoops.h"
#endif
