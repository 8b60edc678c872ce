// The adjustment pixel loops for processors with AVX2: eight lanes. Every header is included
// before the target switch, so that only this file's own functions are built for AVX2; no
// fused multiply-add is enabled, so the bytes equal the baseline's.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/AdjustmentLoops.h"
#include "engine/core/AdjustmentTerms.h"
#include "engine/core/BlendMode.h"
#include "engine/core/RGBf.h"

#ifdef LUMATEL_HAVE_AVX2_ADJUSTMENTS
#pragma GCC target("avx2")
#define LUMATEL_KERNEL_LANES 8
#define LUMATEL_ADJUSTMENT_LOOPS kAvx2PixelLoops
#define LUMATEL_ADJUSTMENT_LOOPS_LEVEL simd::Level::avx2
#include "engine/core/AdjustmentLoopBodies.h"
#endif
